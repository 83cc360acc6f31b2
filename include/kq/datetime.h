// Dates: days since 1899-12-30 as a double (the time of day is the fraction).
#pragma once

#include <string>

#pragma GCC visibility push(default)

namespace kq {

using DateTime = double;

// 1 January of year 1, 00:00: the earliest representable date-time.
constexpr DateTime kMinDateTime = -693593.0;

bool IsLeapYear(int year);
int DaysInMonth(int year, int month);
// Throw kq::ConvertError when the parts do not form a valid date (years 1
// to 9999) or time of day.
DateTime EncodeDate(int year, int month, int day);
DateTime EncodeTime(int hour, int minute, int second, int msec = 0);
// The date part is the value truncated toward zero, the time of day its
// absolute fraction (-1.25 is 1899-12-29 06:00), both from the value rounded
// to the millisecond.
void DecodeDate(DateTime d, int& year, int& month, int& day);
void DecodeTime(DateTime d, int& hour, int& minute, int& second, int& msec);
int YearOfDate(DateTime d);

// Formats with the tokens yyyy, yy, mm/m (month, or minutes after h), dd/d,
// hh/h, nn/n, ss/s; other characters are copied. Case-insensitive tokens.
std::string FormatDateTime(const std::string& pattern, DateTime d);

}  // namespace kq

#pragma GCC visibility pop
