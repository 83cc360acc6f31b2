// Exact conversions of decimal text to scaled integers, without a detour
// through double: "1234.5" at scale 4 is exactly 12345000.
#pragma once

#include <cstdint>
#include <string_view>

#pragma GCC visibility push(default)

namespace kq {

enum class DecimalStatus { Ok, NotNumber, OutOfRange };

// Reads [sign] digits [. digits] [e|E [sign] digits] with blanks around it
// ("." as decimal separator, at least one digit) and yields the value times
// 10^scale, rounded half to even. OutOfRange when it does not fit in int64_t.
DecimalStatus ParseScaledDecimal(std::string_view text, int scale, int64_t& out);

}  // namespace kq

#pragma GCC visibility pop
