/*
 * Builds date values from the system's local time and formats them as text.
 */
#include "host/calendar.h"

#include <ctime>


namespace kq::host {

DateTime Now() {
  std::time_t t = std::time(nullptr);
  std::tm tm{};
  localtime_r(&t, &tm);
  // tm counts years from 1900 and months from 0.
  return EncodeDate(tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday) + EncodeTime(tm.tm_hour, tm.tm_min, tm.tm_sec);
}

std::string DateTimeText(DateTime date, bool compact) {
  return FormatDateTime(compact ? "yyyymmddhhnnss" : "yyyy-mm-dd hh:nn:ss", date);
}

}  // namespace kq::host
