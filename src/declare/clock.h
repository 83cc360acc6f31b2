// The current time of the declaration work and its stamp texts.
#pragma once

#include <string>

#include "kq/datetime.h"

namespace kq {

// Local time now, to the millisecond.
DateTime NowDateTime();
// "yyyymmddhhnnsszzz" (17 digits) of a time.
std::string TimeStamp17(DateTime t);
// "yyyy-mm-dd hh:nn:ss", the form of the register's date columns.
std::string DateTimeColumn(DateTime t);
// "yyyy-mm-dd".
std::string DateColumn(DateTime t);
// A stamp of now that differs from every stamp this process made before
// (waits a millisecond when the clock has not moved on).
std::string FreshTimeStamp17();

}  // namespace kq
