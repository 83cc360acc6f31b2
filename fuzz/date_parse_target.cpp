// Date texts: ParseDateTime gives a date in the years 1 to 9999 or raises a
// conversion error, ParseDateTimeDef agrees with it and never raises, and a
// date read back from its own text is the same day.
#include <cmath>
#include <exception>

#include "fuzz/targets.h"
#include "kq/errors.h"
#include "kq/base/date_parse.h"

namespace kq::fuzz {
namespace {

constexpr DateTime kNoDate = -1e9;
constexpr DateTime kMaxDateTime = 2958466.0;  // 10000-01-01

std::string Run(std::string_view input) {
  const std::string text(input);
  DateTime parsed = kNoDate;
  try {
    parsed = ParseDateTime(text);
  } catch (const ConvertError&) {
  } catch (const std::exception& e) {
    return std::string("ParseDateTime raised ") + e.what();
  }
  DateTime def;
  try {
    def = ParseDateTimeDef(text, kNoDate);
  } catch (const std::exception& e) {
    return std::string("ParseDateTimeDef raised ") + e.what();
  }
  if (!(def == parsed)) return "ParseDateTimeDef and ParseDateTime disagree";
  if (parsed == kNoDate) return "";
  // Before 1899-12-30 the time of day counts away from zero: 0001-01-01
  // 03:00 is kMinDateTime - 0.125.
  if (!std::isfinite(parsed) || parsed <= kMinDateTime - 1 || parsed >= kMaxDateTime) return "a date out of range";
  if (parsed >= 0) {
    const std::string day = FormatDateTime("yyyy-mm-dd", parsed);
    DateTime again = kNoDate;
    try {
      again = ParseDateTime(day);
    } catch (const std::exception& e) {
      return "the date's own text " + day + " does not read: " + e.what();
    }
    if (again != std::floor(parsed)) return "the date's own text " + day + " reads as another day";
  }
  return "";
}

std::vector<std::string> Seeds() {
  return {"2014-03-15", "2014-3-5", "2014-03-15 13:45:30", "13:45", "1899-12-30", "0001-01-01 03:09:09",
          "9999-12-31 23:59:59",
          "2012-02-29", "20140315", ""};
}

}  // namespace

const Target kDateParseTarget = {"date_parse", &Run, &Seeds,
                                 {"-", ":", " ", "/", ".", "0", "9", "12", "31", "29", "60", "9999", "0000", "99999",
                                  "2147483648", "-1", "+", "AM", "PM"}};

}  // namespace kq::fuzz
