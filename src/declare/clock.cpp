/*
 * Reads the system clock as local time and turns times into fixed-form texts, among them stamps
 * that do not repeat within the process.
 */
#include "src/declare/clock.h"

#include <chrono>
#include <ctime>
#include <thread>

#include "kq/base/format.h"

namespace kq {

DateTime NowDateTime() {
  const auto now = std::chrono::system_clock::now();
  // Seconds and milliseconds both come from the one reading above, so they cannot straddle a
  // second's change.
  const std::time_t secs = std::chrono::system_clock::to_time_t(now);
  const int ms = static_cast<int>(
      std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() % 1000);
  std::tm local{};
  localtime_r(&secs, &local);
  return EncodeDate(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday) +
         EncodeTime(local.tm_hour, local.tm_min, local.tm_sec, ms);
}

// Zero-padded to a fixed width, so text order is time order: 2011-09-05 08:07:06.005 gives
// 20110905080706005.
std::string TimeStamp17(DateTime t) {
  int y, mo, d, h, mi, s, ms;
  DecodeDate(t, y, mo, d);
  DecodeTime(t, h, mi, s, ms);
  return Format("%04d%02d%02d%02d%02d%02d%03d", y, mo, d, h, mi, s, ms);
}

std::string DateTimeColumn(DateTime t) { return FormatDateTime("yyyy-mm-dd hh:nn:ss", t); }

std::string DateColumn(DateTime t) { return FormatDateTime("yyyy-mm-dd", t); }

std::string FreshTimeStamp17() {
  static std::string last;
  std::string stamp = TimeStamp17(NowDateTime());
  // "<=" rather than "==" also covers a clock set back: the loop waits until it passes the last
  // stamp.
  while (stamp <= last) {
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
    stamp = TimeStamp17(NowDateTime());
  }
  last = stamp;
  return stamp;
}

}  // namespace kq
