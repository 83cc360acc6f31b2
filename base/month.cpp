/*
 * Holds a calendar month as a value and converts it from and to the text form yyyymm. The
 * constructor is the gate: it throws outside years 1 to 9999 and months 1 to 12, so the other
 * methods rely on the range unchecked. Parse and ParsePrefix report bad text with an empty result,
 * while Of throws.
 */
#include "kq/base/month.h"

#include "kq/base/format.h"
#include "kq/errors.h"

namespace kq {

Month::Month(int year, int month) : year_(year), month_(month) {
  if (year < 1 || year > 9999 || month < 1 || month > 12)
    throw ConvertError(Format("%d-%d is not a month", year, month));
}

std::optional<Month> Month::Parse(std::string_view text) {
  if (text.size() != 6) return std::nullopt;
  return ParsePrefix(text);
}

// Reads the first six characters and ignores the rest, so "20240315" gives March 2024.
std::optional<Month> Month::ParsePrefix(std::string_view text) {
  if (text.size() < 6) return std::nullopt;
  int digits[6];
  for (int i = 0; i < 6; ++i) {
    if (text[i] < '0' || text[i] > '9') return std::nullopt;
    digits[i] = text[i] - '0';
  }
  const int year = digits[0] * 1000 + digits[1] * 100 + digits[2] * 10 + digits[3];
  const int month = digits[4] * 10 + digits[5];
  // Checked here so that bad text gives an empty result and not the constructor's exception; four
  // digits cannot exceed 9999.
  if (year < 1 || month < 1 || month > 12) return std::nullopt;
  return Month(year, month);
}

Month Month::Of(std::string_view text) {
  if (std::optional<Month> m = ParsePrefix(text)) return *m;
  throw ConvertError("'" + std::string(text) + "' is not a month (yyyymm)");
}

Month Month::OfDate(DateTime date) {
  int year = 0, month = 0, day = 0;
  DecodeDate(date, year, month, day);
  return Month(year, month);
}

int Month::Days() const { return DaysInMonth(year_, month_); }
DateTime Month::FirstDay() const { return EncodeDate(year_, month_, 1); }
DateTime Month::LastDay() const { return EncodeDate(year_, month_, Days()); }

// Past December 9999 the constructor throws, as Previous does before January of year 1.
Month Month::Next() const { return month_ == 12 ? Month(year_ + 1, 1) : Month(year_, month_ + 1); }
Month Month::Previous() const { return month_ == 1 ? Month(year_ - 1, 12) : Month(year_, month_ - 1); }

// A month is always years 1 to 9999 and months 1 to 12: four digits and two.
std::string Month::Text() const {
  const char text[6] = {static_cast<char>('0' + year_ / 1000),     static_cast<char>('0' + year_ / 100 % 10),
                        static_cast<char>('0' + year_ / 10 % 10),  static_cast<char>('0' + year_ % 10),
                        static_cast<char>('0' + month_ / 10),      static_cast<char>('0' + month_ % 10)};
  return std::string(text, sizeof text);
}
std::string Month::YearText() const { return Text().substr(0, 4); }

bool SameMonth(std::string_view a, std::string_view b) {
  const std::optional<Month> x = Month::Parse(a);
  // Two invalid texts are not the same month: x must hold a value.
  return x && x == Month::Parse(b);
}

}  // namespace kq
