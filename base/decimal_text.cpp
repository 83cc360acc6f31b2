/*
 * Reads decimal text, with optional sign, fraction and exponent, into an integer scaled by a power
 * of ten, without going through floating point. It gathers the significant digits and an exponent,
 * works out how many digits survive the scaling, rounds the rest and checks the range. The output
 * is written only when the status is Ok.
 */
#include "kq/base/decimal_text.h"

#include <string>

namespace kq {
namespace {

bool IsBlank(char c) { return static_cast<unsigned char>(c) <= ' '; }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

DecimalStatus ParseScaledDecimal(std::string_view text, int scale, int64_t& out) {
  size_t i = 0;
  size_t n = text.size();
  while (i < n && IsBlank(text[i])) ++i;
  while (n > i && IsBlank(text[n - 1])) --n;

  bool negative = false;
  if (i < n && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';

  // value = digits × 10^exponent, digits without leading zeros
  std::string digits;
  long long exponent = 0;
  bool anyDigit = false;
  auto takeDigit = [&](char c) {
    anyDigit = true;
    // Leading zeros are dropped, but anyDigit still records them, so "0" is a number while "." is
    // not.
    if (!digits.empty() || c != '0') digits += c;
  };
  while (i < n && IsDigit(text[i])) takeDigit(text[i++]);
  if (i < n && text[i] == '.') {
    ++i;
    while (i < n && IsDigit(text[i])) {
      takeDigit(text[i++]);
      --exponent;
    }
  }
  if (!anyDigit) return DecimalStatus::NotNumber;
  if (i < n && (text[i] == 'e' || text[i] == 'E')) {
    ++i;
    bool expNegative = false;
    if (i < n && (text[i] == '+' || text[i] == '-')) expNegative = text[i++] == '-';
    if (i >= n || !IsDigit(text[i])) return DecimalStatus::NotNumber;
    long long e = 0;
    while (i < n && IsDigit(text[i])) {
      // The cap stops e from overflowing, while the loop still consumes the remaining digits so
      // the end check works.
      if (e < 1000000) e = e * 10 + (text[i] - '0');
      ++i;
    }
    exponent += expNegative ? -e : e;
  }
  if (i != n) return DecimalStatus::NotNumber;

  // Zero is settled before the size check, so "0e99" gives 0 and not OutOfRange.
  if (digits.empty()) {
    out = 0;
    return DecimalStatus::Ok;
  }

  const long long shift = exponent + scale;
  const long long kept = static_cast<long long>(digits.size()) + shift;  // digits left of the point
  // The first digit is not zero, so more than 20 digits cannot fit in 64 bits; up to 20 are safely
  // held in 128 bits.
  if (kept > 20) return DecimalStatus::OutOfRange;

  unsigned __int128 magnitude = 0;
  for (long long k = 0; k < kept; ++k)
    magnitude = magnitude * 10 + (k < static_cast<long long>(digits.size()) ? digits[k] - '0' : 0);

  // At scale 1, "1.25" keeps 12 and stays 12, while "1.35" keeps 13 and becomes 14. A negative
  // kept means less than a tenth of a unit, so the result stays 0.
  if (kept < static_cast<long long>(digits.size()) && kept >= 0) {
    // Round the dropped digits half to even.
    const char first = digits[static_cast<size_t>(kept)];
    bool restNonZero = false;
    for (size_t k = static_cast<size_t>(kept) + 1; k < digits.size(); ++k)
      if (digits[k] != '0') restNonZero = true;
    if (first > '5' || (first == '5' && (restNonZero || (magnitude & 1) != 0))) ++magnitude;
  }

  // The negative side reaches one further, to INT64_MIN; the negation below is done in 128 bits
  // because that magnitude does not fit int64_t.
  const unsigned __int128 limit =
      negative ? (static_cast<unsigned __int128>(INT64_MAX) + 1) : static_cast<unsigned __int128>(INT64_MAX);
  if (magnitude > limit) return DecimalStatus::OutOfRange;
  out = negative ? static_cast<int64_t>(-static_cast<__int128>(magnitude)) : static_cast<int64_t>(magnitude);
  return DecimalStatus::Ok;
}

}  // namespace kq
