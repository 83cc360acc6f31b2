#include "kq/base/format.h"

#include <cstdarg>
#include <cmath>
#include <cstdio>
#include <cstdlib>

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

// Appends a count of hundredths as "units.cc". A digit loop: saving a batch
// writes dozens of amounts per row, and printf costs most of that.
void AppendCents(std::string& out, bool negative, unsigned long long cents) {
  if (cents == 0) {  // most amounts of a row
    out.append("0.00", 4);
    return;
  }
  char buf[32];
  char* end = buf + sizeof buf;
  char* p = end;
  unsigned long long units = cents / 100;
  const unsigned hundredths = static_cast<unsigned>(cents % 100);
  *--p = static_cast<char>('0' + hundredths % 10);
  *--p = static_cast<char>('0' + hundredths / 10);
  *--p = '.';
  do {
    *--p = static_cast<char>('0' + units % 10);
    units /= 10;
  } while (units != 0);
  if (negative) *--p = '-';
  out.append(p, end);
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

void AppendAmount(std::string& out, Currency value) {
  const bool negative = value.raw < 0;
  const unsigned long long magnitude =
      negative ? 0ull - static_cast<unsigned long long>(value.raw) : static_cast<unsigned long long>(value.raw);
  AppendCents(out, negative, (magnitude + 50) / 100);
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
