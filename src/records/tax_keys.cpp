#include "src/records/tax_keys.h"

#include "kq/base/format.h"
#include "kq/base/month.h"
#include "src/frame/services.h"

namespace kq {

namespace {

// Appends the day "yyyymmdd" as FormatDateTime writes it, without parsing
// the pattern (a key is made for every row).
void AppendDay(std::string& text, DateTime d) {
  int year = 0, month = 0, day = 0;
  DecodeDate(d, year, month, day);
  if (year < 0 || year > 9999) {
    text += FormatDateTime("yyyymmdd", d);
    return;
  }
  const char digits[8] = {static_cast<char>('0' + year / 1000),       static_cast<char>('0' + year / 100 % 10),
                          static_cast<char>('0' + year / 10 % 10),    static_cast<char>('0' + year % 10),
                          static_cast<char>('0' + month / 10),        static_cast<char>('0' + month % 10),
                          static_cast<char>('0' + day / 10),          static_cast<char>('0' + day % 10)};
  text.append(digits, sizeof digits);
}

}  // namespace

std::string PriorDataKey(const std::string& nsrid, const std::string& sdxm, DateTime first, DateTime last) {
  std::string key;
  key.reserve(nsrid.size() + sdxm.size() + 19);
  key.append(nsrid).append(1, '_').append(sdxm).append(1, '_');
  AppendDay(key, first);
  key += '_';
  AppendDay(key, last);
  return key;
}

std::string PriorMonthKey(const std::string& nsrid, const std::string& sdxm, const std::string& month) {
  Ref<IBaseFuncs> funcs = BaseFuncs();
  return PriorDataKey(nsrid, sdxm, funcs->MonthStart(month), funcs->MonthEnd(month));
}

std::string PriorYearKey(const std::string& nsrid, const std::string& sdxm, int32_t year) {
  Ref<IBaseFuncs> funcs = BaseFuncs();
  return PriorDataKey(nsrid, sdxm, funcs->MonthStart(Month(year, 1).Text()), funcs->MonthEnd(Month(year, 12).Text()));
}

std::string DetailRowKey(int32_t kjywrid, const std::string& hzid, const std::string& sdxm,
                         const std::string& month) {
  if (sdxm == SDXMDict()->WageCode())
    return Format("%d_%s_%s_%s", kjywrid, hzid.c_str(), sdxm.c_str(), month.c_str());
  return Format("%d_%s_%s", kjywrid, hzid.c_str(), sdxm.c_str());
}

int32_t YearOfMonth(const std::string& month) {
  Ref<IBaseFuncs> funcs = BaseFuncs();
  return funcs->YearOf(funcs->MonthStart(month));
}

std::string SqlDate(DateTime d) { return FormatDateTime("yyyy-mm-dd", d); }

bool SameMonthOfYear(const std::string& a, const std::string& b) {
  const std::optional<Month> x = Month::ParsePrefix(a);
  const std::optional<Month> y = Month::ParsePrefix(b);
  return x && y && x->month() == y->month();
}

}  // namespace kq
