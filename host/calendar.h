// Calendar arithmetic of the host on kq::DateTime (days since 1899-12-30).
#pragma once

#include <string>

#include "kq/datetime.h"

namespace kq::host {

// Raises kq::ConvertError when the parts are no valid date.
DateTime DateOf(int year, int month, int day);
void SplitDate(DateTime date, int& year, int& month, int& day);
// The time of day to the nearest second.
void SplitTime(DateTime date, int& hour, int& minute, int& second);
// "yyyy-mm-dd hh:nn:ss", or without separators "yyyymmddhhnnss".
std::string DateTimeText(DateTime date, bool compact = false);
// The local date and time now.
DateTime Now();

// Reads the month of the first six characters "yyyymm" of a text; false when
// they are no month.
bool ParseMonth(const std::string& text, int& year, int& month);
// "yyyymm" of a year and month.
std::string MonthText(int year, int month);
// The month after a "yyyymm" text (raises kq::ConvertError when it is none).
std::string NextMonth(const std::string& month);
// "yyyymm" of today.
std::string CurrentMonth();

}  // namespace kq::host
