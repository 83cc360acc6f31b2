#include "host/calendar.h"

#include <ctime>

#include "kq/base/format.h"
#include "kq/errors.h"

namespace kq::host {

DateTime Now() {
  std::time_t t = std::time(nullptr);
  std::tm tm{};
  localtime_r(&t, &tm);
  return EncodeDate(tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday) + EncodeTime(tm.tm_hour, tm.tm_min, tm.tm_sec);
}

std::string DateTimeText(DateTime date, bool compact) {
  return FormatDateTime(compact ? "yyyymmddhhnnss" : "yyyy-mm-dd hh:nn:ss", date);
}

bool ParseMonth(const std::string& text, int& y, int& m) {
  if (text.size() < 6) return false;
  for (int i = 0; i < 6; ++i)
    if (text[i] < '0' || text[i] > '9') return false;
  y = std::stoi(text.substr(0, 4));
  m = std::stoi(text.substr(4, 2));
  return y >= 1 && m >= 1 && m <= 12;
}

std::string MonthText(int y, int m) { return Format("%04d%02d", y, m); }

std::string NextMonth(const std::string& text) {
  int y = 0, m = 0;
  if (!ParseMonth(text, y, m)) throw ConvertError("'" + text + "' is not a month (yyyymm)");
  return m == 12 ? MonthText(y + 1, 1) : MonthText(y, m + 1);
}

std::string CurrentMonth() {
  int y = 0, m = 0, d = 0;
  DecodeDate(Now(), y, m, d);
  return MonthText(y, m);
}

}  // namespace kq::host
