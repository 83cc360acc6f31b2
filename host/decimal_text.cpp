/*
 * Parses decimal text and rounds amounts in integer arithmetic alone, so no binary fraction enters
 * a result. The parser collects the significant digits and a power of ten, scales them to
 * ten-thousandths and rounds what is cut off; a text it refuses leaves raw untouched. Ties go to
 * the even neighbour when parsing, but away from zero in the separate rounding function.
 */
#include "host/decimal_text.h"

#include <cctype>
#include <limits>
#include <string>

namespace kq::host {
namespace {

constexpr int64_t kMax = std::numeric_limits<int64_t>::max();

// Appends one digit to acc, testing before it multiplies because signed overflow is undefined.
// With acc 922337203685477580 the digit 7 just fits and 8 is refused.
bool MulAdd(int64_t& acc, int digit) {
  if (acc > (kMax - digit) / 10) return false;
  acc = acc * 10 + digit;
  return true;
}

}  // namespace

bool ParseDecimalRaw(std::string_view text, int64_t& raw) {
  size_t i = 0, n = text.size();
  while (i < n && std::isspace(static_cast<unsigned char>(text[i]))) ++i;
  while (n > i && std::isspace(static_cast<unsigned char>(text[n - 1]))) --n;
  bool negative = false;
  if (i < n && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';

  // The significant digits without the point, and the power of ten they carry.
  std::string digits;
  int exponent = 0;
  bool any = false, point = false;
  for (; i < n; ++i) {
    char c = text[i];
    if (c >= '0' && c <= '9') {
      any = true;
      // Leading zeros are dropped but still count in the exponent: "0.05" gives digits "5" and
      // exponent -2, so shift is 2 and raw 500.
      if (!(digits.empty() && c == '0')) digits += c;
      if (point) --exponent;
    } else if (c == '.' && !point) {
      point = true;
    } else {
      break;
    }
  }
  if (!any) return false;
  if (i < n && (text[i] == 'e' || text[i] == 'E')) {
    ++i;
    bool expNegative = false;
    if (i < n && (text[i] == '+' || text[i] == '-')) expNegative = text[i++] == '-';
    if (i >= n) return false;
    int e = 0;
    for (; i < n && text[i] >= '0' && text[i] <= '9'; ++i) {
      e = e * 10 + (text[i] - '0');
      // Keeps e itself from overflowing on a long exponent.
      if (e > 10000) return false;
    }
    exponent += expNegative ? -e : e;
  }
  if (i != n) return false;

  int shift = exponent + 4;  // the digits times 10^shift is the raw count
  int64_t value = 0;
  if (shift >= 0) {
    for (char c : digits)
      if (!MulAdd(value, c - '0')) return false;
    for (int k = 0; k < shift && value != 0; ++k)
      if (!MulAdd(value, 0)) return false;
  } else {
    long keep = static_cast<long>(digits.size()) + shift;  // digits left of the cut
    for (long k = 0; k < keep; ++k)
      if (!MulAdd(value, digits[static_cast<size_t>(k)] - '0')) return false;
    // Half to even on the dropped digits; when keep < 0 the first dropped
    // digit is a leading zero and nothing rounds up.
    int firstDropped = 0;
    bool restNonZero = false;
    if (keep >= 0 && static_cast<size_t>(keep) < digits.size()) {
      firstDropped = digits[static_cast<size_t>(keep)] - '0';
      for (size_t k = static_cast<size_t>(keep) + 1; k < digits.size(); ++k)
        if (digits[k] != '0') restNonZero = true;
    }
    // "0.00015" keeps 1 and drops 5: 1 is odd, so it becomes 2. "0.00025" keeps 2, which is even
    // and stays.
    bool up = firstDropped > 5 || (firstDropped == 5 && (restNonZero || value % 2 != 0));
    if (up) {
      if (value == kMax) return false;
      ++value;
    }
  }
  raw = negative ? -value : value;
  return true;
}

int64_t RoundRawHalfAway(int64_t raw, int decimals) {
  if (decimals >= 4) return raw;
  // At -14 the unit is 10^18, the largest power of ten an int64_t holds.
  if (decimals < -14) decimals = -14;
  int64_t unit = 1;
  for (int k = decimals; k < 4; ++k) unit *= 10;
  int64_t q = raw / unit, r = raw % unit;
  if (r < 0) r = -r;
  // Division truncates toward zero, so the extra step follows the sign of raw: -12350 at 2
  // decimals has unit 100, q -123 and r 50, and gives -12400.
  if (r * 2 >= unit) q += raw < 0 ? -1 : 1;
  return q * unit;
}

}  // namespace kq::host
