// Exact decimal arithmetic on ten-thousandths (kq::Currency's raw count).
#pragma once

#include <cstdint>
#include <string_view>

namespace kq::host {

// Reads a decimal number ("-1234.5", "1.5e-05", " 12 ") exactly into
// ten-thousandths; digits beyond the fourth decimal round half to even.
// False when the text is no number or does not fit.
bool ParseDecimalRaw(std::string_view text, int64_t& raw);

// Rounds a count of ten-thousandths to `decimals` places (at most 4), ties
// away from zero; the result is again in ten-thousandths.
int64_t RoundRawHalfAway(int64_t raw, int decimals);

}  // namespace kq::host
