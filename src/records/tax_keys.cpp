#include "src/records/tax_keys.h"

#include "kq/base/format.h"
#include "src/frame/services.h"

namespace kq {

std::string PriorDataKey(const std::string& nsrid, const std::string& sdxm, DateTime first, DateTime last) {
  return Format("%s_%s_%s_%s", nsrid.c_str(), sdxm.c_str(), FormatDateTime("yyyymmdd", first).c_str(),
                FormatDateTime("yyyymmdd", last).c_str());
}

std::string PriorMonthKey(const std::string& nsrid, const std::string& sdxm, const std::string& month) {
  Ref<IBaseFuncs> funcs = BaseFuncs();
  return PriorDataKey(nsrid, sdxm, funcs->MonthStart(month), funcs->MonthEnd(month));
}

std::string PriorYearKey(const std::string& nsrid, const std::string& sdxm, int32_t year) {
  Ref<IBaseFuncs> funcs = BaseFuncs();
  return PriorDataKey(nsrid, sdxm, funcs->MonthStart(MonthOfYear(year, 1)), funcs->MonthEnd(MonthOfYear(year, 12)));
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

std::string MonthOfDate(DateTime d) { return FormatDateTime("yyyymm", d); }

std::string MonthOfYear(int32_t year, int32_t month) { return Format("%d%02d", year, month); }

}  // namespace kq
