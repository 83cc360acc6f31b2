// Format: printf-style formatting into a std::string (UTF-8 texts as %s).
#pragma once

#include <cstddef>
#include <cstring>
#include <string>

#include "kq/currency.h"

#pragma GCC visibility push(default)

namespace kq {

std::string Format(const char* fmt, ...) __attribute__((format(printf, 1, 2)));

// The pattern "#0.00" of an amount: its four-decimal value rounded to cents
// half away from zero ("1234.50", "-0.01", "0.00").
std::string FormatAmount(Currency value);
// The same appended to out.
void AppendAmount(std::string& out, Currency value);
// The longest text of an amount (and of FormatFloat2's cents), with room.
inline constexpr size_t kAmountChars = 24;
// The same written at `at`, which has room for kAmountChars; the text's end.
// Amounts that round to zero (most of a row's) are written inline.
char* WriteNonZeroAmount(char* at, Currency value);
inline char* WriteAmount(char* at, Currency value) {
  if (value.raw > -50 && value.raw < 50) {
    std::memcpy(at, "0.00", 4);
    return at + 4;
  }
  return WriteNonZeroAmount(at, value);
}
// The amount as FormatAmount writes it: rounded to cents, half away from
// zero (how an amount column of the settlement tables stores it).
Currency RoundToCents(Currency value);
// The pattern "#0.00" of a floating-point number: its fifteen significant
// digits rounded to two decimals half away from zero.
std::string FormatFloat2(double value);

}  // namespace kq

#pragma GCC visibility pop
