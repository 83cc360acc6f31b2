// Amounts and day counts: a 64-bit count of ten-thousandths.
#pragma once

#include <cmath>
#include <compare>
#include <cstdint>

#pragma GCC visibility push(default)

namespace kq {

struct Currency {
  int64_t raw = 0;  // value × 10000

  static constexpr Currency FromRaw(int64_t r) { return Currency{r}; }
  // Storing a computed double: round to 0.0001, ties to even.
  static Currency FromDouble(double x) {
    return Currency{static_cast<int64_t>(std::nearbyint(x * 10000.0))};
  }
  static constexpr Currency FromInt(int64_t units) { return Currency{units * 10000}; }

  double ToDouble() const { return static_cast<double>(raw) / 10000.0; }

  constexpr Currency operator+(Currency o) const { return Currency{raw + o.raw}; }
  constexpr Currency operator-(Currency o) const { return Currency{raw - o.raw}; }
  constexpr Currency operator-() const { return Currency{-raw}; }
  Currency& operator+=(Currency o) { raw += o.raw; return *this; }
  Currency& operator-=(Currency o) { raw -= o.raw; return *this; }
  constexpr auto operator<=>(const Currency&) const = default;
};

}  // namespace kq

#pragma GCC visibility pop
