// Amounts and day counts: a 64-bit count of ten-thousandths. Arithmetic is
// checked: a result outside the range of the count raises kq::RangeError
// ("计算结果超出金额的范围") instead of wrapping.
#pragma once

#include <cmath>
#include <compare>
#include <cstdint>

#include "kq/errors.h"

#pragma GCC visibility push(default)

namespace kq {

// The text of the error an amount out of range raises.
inline constexpr const char* kAmountRangeText = "计算结果超出金额的范围";

[[noreturn]] inline void ThrowAmountRange() { throw RangeError(kAmountRangeText); }

struct Currency {
  int64_t raw = 0;  // value × 10000

  static constexpr Currency FromRaw(int64_t r) { return Currency{r}; }
  // Storing a computed double: round to 0.0001, ties to even. Raises when x
  // is no number or its count does not fit.
  static Currency FromDouble(double x) {
    const double scaled = std::nearbyint(x * 10000.0);
    // Both bounds are exact doubles: -2^63 fits, 2^63 does not.
    if (!(scaled >= -9223372036854775808.0 && scaled < 9223372036854775808.0)) ThrowAmountRange();
    return Currency{static_cast<int64_t>(scaled)};
  }
  static constexpr Currency FromInt(int64_t units) { return Currency{} + Currency{10000} * units; }

  double ToDouble() const { return static_cast<double>(raw) / 10000.0; }

  constexpr Currency operator+(Currency o) const {
    int64_t r = 0;
    if (__builtin_add_overflow(raw, o.raw, &r)) ThrowAmountRange();
    return Currency{r};
  }
  constexpr Currency operator-(Currency o) const {
    int64_t r = 0;
    if (__builtin_sub_overflow(raw, o.raw, &r)) ThrowAmountRange();
    return Currency{r};
  }
  constexpr Currency operator-() const { return Currency{} - *this; }
  // An amount times a whole number (a count of days, months, items).
  constexpr Currency operator*(int64_t n) const {
    int64_t r = 0;
    if (__builtin_mul_overflow(raw, n, &r)) ThrowAmountRange();
    return Currency{r};
  }
  constexpr Currency& operator+=(Currency o) { return *this = *this + o; }
  constexpr Currency& operator-=(Currency o) { return *this = *this - o; }
  constexpr auto operator<=>(const Currency&) const = default;
};

}  // namespace kq

#pragma GCC visibility pop
