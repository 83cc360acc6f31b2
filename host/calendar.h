// The host's month texts ("yyyymm") and clock, over the dates of kq/datetime.h.
#pragma once

#include <string>

#include "kq/datetime.h"

namespace kq::host {

// The local date and time now.
DateTime Now();
// "yyyy-mm-dd hh:nn:ss", or without separators "yyyymmddhhnnss".
std::string DateTimeText(DateTime date, bool compact = false);

// Reads the month of the first six characters "yyyymm" of a text; false when
// they are no month.
[[nodiscard]] bool ParseMonth(const std::string& text, int& year, int& month);
// "yyyymm" of a year and month.
std::string MonthText(int year, int month);
// The month after a "yyyymm" text (raises kq::ConvertError when it is none).
std::string NextMonth(const std::string& month);
// "yyyymm" of today.
std::string CurrentMonth();

}  // namespace kq::host
