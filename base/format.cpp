#include "kq/base/format.h"

#include <cstdarg>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace kq {

std::string Format(const char* fmt, ...) {
  va_list args;
  va_start(args, fmt);
  va_list copy;
  va_copy(copy, args);
  int n = std::vsnprintf(nullptr, 0, fmt, copy);
  va_end(copy);
  std::string out;
  if (n > 0) {
    out.resize(static_cast<size_t>(n));
    std::vsnprintf(out.data(), out.size() + 1, fmt, args);
  }
  va_end(args);
  return out;
}

}  // namespace kq

namespace kq {
namespace {

// "00" to "99", two characters each.
constexpr char kTwoDigits[] =
    "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
    "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
    "8081828384858687888990919293949596979899";

// Writes a count of hundredths as "units.cc" (no sign for zero) and returns
// the text's end. A digit loop, two digits a step: saving a batch writes
// dozens of amounts per row, and printf would cost most of that.
char* WriteCents(char* at, bool negative, unsigned long long cents) {
  if (cents == 0) {  // most amounts of a row
    std::memcpy(at, "0.00", 4);
    return at + 4;
  }
  char buf[kAmountChars];
  char* end = buf + sizeof buf;
  char* p = end - 3;
  unsigned long long units = cents / 100;
  const unsigned hundredths = static_cast<unsigned>(cents % 100);
  p[0] = '.';
  std::memcpy(p + 1, kTwoDigits + 2 * hundredths, 2);
  while (units >= 100) {
    p -= 2;
    std::memcpy(p, kTwoDigits + 2 * (units % 100), 2);
    units /= 100;
  }
  if (units >= 10) {
    p -= 2;
    std::memcpy(p, kTwoDigits + 2 * units, 2);
  } else {
    *--p = static_cast<char>('0' + units);
  }
  if (negative) *--p = '-';
  const size_t n = static_cast<size_t>(end - p);
  std::memcpy(at, p, n);
  return at + n;
}

void AppendCents(std::string& out, bool negative, unsigned long long cents) {
  char buf[kAmountChars];
  out.append(buf, WriteCents(buf, negative, cents));
}

std::string FromCents(bool negative, unsigned long long cents) {
  std::string out;
  AppendCents(out, negative, cents);
  return out;
}

}  // namespace

Currency RoundToCents(Currency value) {
  const bool negative = value.raw < 0;
  const unsigned long long magnitude =
      negative ? 0ull - static_cast<unsigned long long>(value.raw) : static_cast<unsigned long long>(value.raw);
  const long long cents = static_cast<long long>((magnitude + 50) / 100);
  return Currency::FromRaw((negative ? -cents : cents) * 100);
}

char* WriteNonZeroAmount(char* at, Currency value) {
  const bool negative = value.raw < 0;
  const unsigned long long magnitude =
      negative ? 0ull - static_cast<unsigned long long>(value.raw) : static_cast<unsigned long long>(value.raw);
  return WriteCents(at, negative, (magnitude + 50) / 100);
}

void AppendAmount(std::string& out, Currency value) {
  char buf[kAmountChars];
  out.append(buf, WriteAmount(buf, value));
}

std::string FormatAmount(Currency value) {
  std::string out;
  AppendAmount(out, value);
  return out;
}

std::string FormatFloat2(double value) {
  if (!std::isfinite(value)) return Format("%g", value);
  // "d.dddddddddddddde±x": fifteen significant digits, then decimal rounding.
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.14e", value);
  const bool negative = buf[0] == '-';
  const char* p = buf + (negative ? 1 : 0);
  std::string digits;
  for (; *p && *p != 'e'; ++p)
    if (*p != '.') digits += *p;
  const int exponent = std::atoi(p + 1);
  // digits × 10^(exponent - 14); keep the digits down to the hundredths
  const int kept = static_cast<int>(digits.size()) - (14 - exponent - 2);
  if (kept <= 0) {
    const bool up = kept == 0 && digits[0] >= '5';
    return FromCents(negative, up ? 1 : 0);
  }
  if (kept > 19) return Format("%.2f", value);  // beyond any amount; plain text
  unsigned long long cents = 0;
  for (int k = 0; k < kept; ++k) cents = cents * 10 + static_cast<unsigned long long>(k < 15 ? digits[k] - '0' : 0);
  if (kept < 15 && digits[static_cast<size_t>(kept)] >= '5') ++cents;
  return FromCents(negative, cents);
}

}  // namespace kq
