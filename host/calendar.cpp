#include "host/calendar.h"

#include <chrono>
#include <cmath>
#include <ctime>

#include "kq/errors.h"
#include "src/frame/format.h"

namespace kq::host {
namespace {

using namespace std::chrono;

constexpr sys_days kEpoch = sys_days{year{1899} / December / 30};

}  // namespace

DateTime DateOf(int y, int m, int d) {
  year_month_day ymd{year{y}, month{static_cast<unsigned>(m)}, day{static_cast<unsigned>(d)}};
  if (m < 1 || m > 12 || d < 1 || !ymd.ok())
    throw ConvertError(Format("%04d-%02d-%02d is not a valid date", y, m, d));
  return static_cast<DateTime>((sys_days{ymd} - kEpoch).count());
}

void SplitDate(DateTime date, int& y, int& m, int& d) {
  year_month_day ymd{kEpoch + days{static_cast<int>(std::floor(date))}};
  y = static_cast<int>(ymd.year());
  m = static_cast<int>(static_cast<unsigned>(ymd.month()));
  d = static_cast<int>(static_cast<unsigned>(ymd.day()));
}

void SplitTime(DateTime date, int& h, int& n, int& s) {
  long secs = std::lround((date - std::floor(date)) * 86400.0);
  if (secs >= 86400) secs = 86399;
  h = static_cast<int>(secs / 3600);
  n = static_cast<int>(secs / 60 % 60);
  s = static_cast<int>(secs % 60);
}

std::string DateTimeText(DateTime date, bool compact) {
  int y = 0, m = 0, d = 0, h = 0, n = 0, s = 0;
  SplitDate(date, y, m, d);
  SplitTime(date, h, n, s);
  return compact ? Format("%04d%02d%02d%02d%02d%02d", y, m, d, h, n, s)
                 : Format("%04d-%02d-%02d %02d:%02d:%02d", y, m, d, h, n, s);
}

DateTime Now() {
  std::time_t t = std::time(nullptr);
  std::tm tm{};
  localtime_r(&t, &tm);
  DateTime date = DateOf(tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday);
  return date + (tm.tm_hour * 3600 + tm.tm_min * 60 + tm.tm_sec) / 86400.0;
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
  SplitDate(Now(), y, m, d);
  return MonthText(y, m);
}

}  // namespace kq::host
