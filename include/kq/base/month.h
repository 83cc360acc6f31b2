// A month "yyyymm" (years 1 to 9999): read once from its text, then asked for
// its year, month, first and last day, neighbours and text. Where the module's
// contract names a host function for a month (IBaseFuncs MonthStart, MonthEnd,
// FormatMonthText), the module calls the host instead.
#pragma once

#include <compare>
#include <optional>
#include <string>
#include <string_view>

#include "kq/datetime.h"

#pragma GCC visibility push(default)

namespace kq {

class Month {
 public:
  // Raises kq::ConvertError when year or month is out of range.
  Month(int year, int month);

  // The month of a text that is exactly "yyyymm"; none for any other text.
  static std::optional<Month> Parse(std::string_view text);
  // The month of the first six characters "yyyymm" of a text ("20140315"
  // reads as 201403); none when they are no month.
  static std::optional<Month> ParsePrefix(std::string_view text);
  // ParsePrefix that raises kq::ConvertError ("'...' is not a month (yyyymm)").
  static Month Of(std::string_view text);
  // The month of a date.
  static Month OfDate(DateTime date);

  int year() const { return year_; }
  int month() const { return month_; }
  int Days() const;
  DateTime FirstDay() const;
  DateTime LastDay() const;
  // Raise kq::ConvertError past year 9999 or before year 1.
  Month Next() const;
  Month Previous() const;
  // "yyyymm", and its first four characters "yyyy".
  std::string Text() const;
  std::string YearText() const;

  friend auto operator<=>(const Month&, const Month&) = default;

 private:
  int year_;
  int month_;
};

// Whether two texts are exactly the same month; a text that is no month is
// the same as none.
bool SameMonth(std::string_view a, std::string_view b);

}  // namespace kq

#pragma GCC visibility pop
