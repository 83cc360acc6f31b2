/*
 * Converts between calendar dates, clock times and a DateTime, a floating-point number whose whole
 * part counts days from 1899-12-30 and whose fraction is the time of day. Encoding checks its
 * arguments and throws on a bad one. Decoding rounds to the millisecond in one shared step, so the
 * date and time read from the same value agree. Formatting decodes both and then walks the pattern
 * one run of equal letters at a time.
 */
#include "kq/datetime.h"

#include <cctype>
#include <cmath>
#include <cstdint>
#include <cstdio>

#include "kq/base/format.h"
#include "kq/base/text.h"
#include "kq/errors.h"

namespace kq {
namespace {

constexpr int64_t kMsecPerDay = 86400000;

// Days from 1970-01-01 to y-m-d in the proleptic Gregorian calendar.
constexpr int64_t DaysFromCivil(int64_t y, int m, int d) {
  // January and February count as the end of the previous year, which puts the leap day last and
  // keeps it from shifting other months.
  y -= m <= 2;
  // Subtracting 399 makes the division round down for negative years: -1 falls in era -1, not 0.
  const int64_t era = (y >= 0 ? y : y - 399) / 400;
  const int64_t yoe = y - era * 400;
  // Days since 1 March: 1 March gives 0 and 1 January gives (153 * 10 + 2) / 5 = 306.
  const int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + doe - 719468;
}

// Inverse of DaysFromCivil, with the same March-based year; the last line moves January and
// February back into the next calendar year.
void CivilFromDays(int64_t z, int& y, int& m, int& d) {
  z += 719468;
  const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const int64_t doe = z - era * 146097;
  const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const int64_t mp = (5 * doy + 2) / 153;
  d = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
  m = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
  y = static_cast<int>(yoe + era * 400 + (m <= 2));
}

// This is -25569, so 1970-01-01 is encoded as 25569.
constexpr int64_t kEpochDays = DaysFromCivil(1899, 12, 30);

// A date-time as whole days and milliseconds of the day. The day part is the
// value truncated toward zero and the time the absolute fraction, so -1.25 is
// 1899-12-29 06:00. Rounding to the millisecond first keeps both parts
// consistent near midnight.
void Split(DateTime d, int64_t& days, int64_t& msec) {
  const int64_t total = std::llround(d * static_cast<double>(kMsecPerDay));
  days = total / kMsecPerDay;
  // The remainder takes the sign of total: -1.25 gives -108000000 ms, hence day -1 and -21600000,
  // which becomes 06:00.
  msec = total % kMsecPerDay;
  if (msec < 0) msec = -msec;
}

// "%0*d" of the value: a digit loop for the usual values (dates are
// written for every saved summary), printf for a negative one.
std::string Pad(int value, int width) {
  char buf[16];
  if (value < 0) {
    std::snprintf(buf, sizeof buf, "%0*d", width, value);
    return buf;
  }
  char* const end = buf + sizeof buf;
  char* p = end;
  // Digits are written backwards from the end. The body runs at least once, so 0 gives "0"; width
  // is only a minimum, so 123 at width 2 stays "123".
  do {
    *--p = static_cast<char>('0' + value % 10);
    value /= 10;
  } while (value != 0 && p > buf);
  while (end - p < width && p > buf) *--p = '0';
  return std::string(p, end);
}

}  // namespace

bool IsLeapYear(int year) { return year % 4 == 0 && (year % 100 != 0 || year % 400 == 0); }

int DaysInMonth(int year, int month) {
  static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  // With 0 days no day number can pass a check against this result.
  if (month < 1 || month > 12) return 0;
  return month == 2 && IsLeapYear(year) ? 29 : kDays[month - 1];
}

DateTime EncodeDate(int year, int month, int day) {
  if (year < 1 || year > 9999 || month < 1 || month > 12 || day < 1 || day > DaysInMonth(year, month))
    throw ConvertError("Invalid argument to date encode");
  return static_cast<DateTime>(DaysFromCivil(year, month, day) - kEpochDays);
}

DateTime EncodeTime(int hour, int minute, int second, int msec) {
  if (hour < 0 || hour > 23 || minute < 0 || minute > 59 || second < 0 || second > 59 || msec < 0 || msec > 999)
    throw ConvertError("Invalid argument to time encode");
  // The result is at least 0 and below 1; 06:00 gives 21600000 / 86400000 = 0.25.
  return (((hour * 60.0 + minute) * 60.0 + second) * 1000.0 + msec) / static_cast<double>(kMsecPerDay);
}

void DecodeDate(DateTime d, int& year, int& month, int& day) {
  int64_t days = 0, msec = 0;
  Split(d, days, msec);
  CivilFromDays(days + kEpochDays, year, month, day);
}

void DecodeTime(DateTime d, int& hour, int& minute, int& second, int& msec) {
  int64_t days = 0, ms = 0;
  Split(d, days, ms);
  msec = static_cast<int>(ms % 1000);
  ms /= 1000;
  second = static_cast<int>(ms % 60);
  ms /= 60;
  minute = static_cast<int>(ms % 60);
  hour = static_cast<int>(ms / 60);
}

int YearOfDate(DateTime d) {
  int y = 0, m = 0, day = 0;
  DecodeDate(d, y, m, day);
  return y;
}

std::string FormatDateTime(const std::string& pattern, DateTime d) {
  int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0, msec = 0;
  DecodeDate(d, year, month, day);
  DecodeTime(d, hour, minute, second, msec);

  std::string out;
  // Separators leave it alone, so in "hh:mm" the colon does not hide the hour before the minutes.
  char lastToken = 0;  // the last letter token, so "m" after "h" means minutes
  size_t i = 0;
  while (i < pattern.size()) {
    const char token = AsciiUpper(pattern[i]);
    size_t count = 1;
    while (i + count < pattern.size() && AsciiUpper(pattern[i + count]) == token) ++count;
    switch (token) {
      // One or two letters give the year's last two digits, three or more give at least four
      // digits.
      case 'Y': out += count <= 2 ? Pad(year % 100, 2) : Pad(year, 4); break;
      case 'M':
        if (lastToken == 'H')
          out += count == 1 ? Pad(minute, 1) : Pad(minute, 2);
        else
          out += count == 1 ? Pad(month, 1) : Pad(month, 2);
        break;
      case 'D': out += count == 1 ? Pad(day, 1) : Pad(day, 2); break;
      case 'H': out += count == 1 ? Pad(hour, 1) : Pad(hour, 2); break;
      case 'N': out += count == 1 ? Pad(minute, 1) : Pad(minute, 2); break;
      case 'S': out += count == 1 ? Pad(second, 1) : Pad(second, 2); break;
      // Copied from the pattern itself, not from token, so the case of other letters is kept.
      default: out.append(pattern, i, count); break;
    }
    if (std::isalpha(static_cast<unsigned char>(token))) lastToken = token;
    i += count;
  }
  return out;
}

}  // namespace kq
