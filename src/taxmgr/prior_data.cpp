// Prior data: what the host's wage report and bonus report hold for the
// months of a settlement, read in bulk or for one period.
#include "kq/base/month.h"
#include "kq/errors.h"
#include "src/frame/operation.h"
#include "src/frame/services.h"
#include "src/records/tax_keys.h"
#include "src/taxmgr/prior_data.h"
#include "src/taxmgr/tax_manager.h"

namespace kq {

namespace {

// The report's items, raising when the report cannot read them.
void LoadReportItems(IReportService* report, const std::string& sdxm, const std::string& first,
                     const std::string& last, Ref<ITaxItems>& items, IProgressView* progress,
                     const std::string& nsrid = "") {
  if (!ReadReportItems(report, sdxm, first, last, items, progress, nsrid))
    throw DatabaseError("加载" + sdxm + "数据失败");
}

// January of the year before the month's year: the older loaders reach back
// to the start of the tax year that a declaration month can settle.
std::string JanuaryBefore(const std::string& month) { return Month(YearOfMonth(month) - 1, 1).Text(); }

}  // namespace

bool ReadReportItems(IReportService* report, const std::string& sdxm, const std::string& first,
                     const std::string& last, Ref<ITaxItems>& items, IProgressView* progress,
                     const std::string& nsrid) {
  Ref<ITaxQueryCondition> condition = report->NewCondition(0);
  condition->SetSDXM(sdxm);
  if (!nsrid.empty()) condition->SetNSRID(nsrid);
  condition->SetFirstMonth(first);
  condition->SetLastMonth(last);
  return report->LoadItems(items, true, 1, condition.get(), progress, 0) && items;
}

bool TJWRYNDSBTaxManager::InitPreWJZJ(Ref<ITaxItems>& items, const std::string& from, const std::string& to,
                                      IProgressView* progress) {
  return RunOperation(lastError_.get(), "TJWRYNDSBTaxManager.InitPreWJZJ", false, [&] {
    LoadReportItems(ReportManager()->WageReport().get(), SDXMDict()->WageCode(), JanuaryBefore(from), to, items,
                    progress);
    return true;
  });
}

bool TJWRYNDSBTaxManager::InitPreWJZJNew(Ref<ITaxItems>& items, const std::string& from, const std::string& to,
                                         IProgressView* progress, const std::string& nsrid) {
  return RunOperation(lastError_.get(), "TJWRYNDSBTaxManager.InitPreWJZJ", false, [&] {
    LoadReportItems(ReportManager()->WageReport().get(), SDXMDict()->WageCode(), from, to, items, progress, nsrid);
    return true;
  });
}

bool TJWRYNDSBTaxManager::LoadPreQNJJ(Ref<ITaxItems>& items, const std::string& from, const std::string& to,
                                      IProgressView* progress) {
  return RunOperation(lastError_.get(), "TJWRYNDSBTaxManager.LoadPreQNJJ", false, [&] {
    LoadReportItems(ReportManager()->BonusReport().get(), SDXMDict()->BonusCode(), JanuaryBefore(from), to, items,
                    progress);
    return true;
  });
}

bool TJWRYNDSBTaxManager::LoadPreQNJJNew(Ref<ITaxItems>& items, const std::string& from, const std::string& to,
                                         IProgressView* progress, const std::string& nsrid) {
  return RunOperation(lastError_.get(), "TJWRYNDSBTaxManager.LoadPreQNJJNew", false, [&] {
    LoadReportItems(ReportManager()->BonusReport().get(), SDXMDict()->BonusCode(), from, to, items, progress,
                    nsrid);
    return true;
  });
}

Ref<ITaxItem> TJWRYNDSBTaxManager::FindPriorWageItem(INsrItem* taxpayer, IJWRYNDSBTaxDetailItem* detail) {
  return RunOperation(lastError_.get(), "TJWRYNDSBTaxManager.FindPriorWageItem", Ref<ITaxItem>(), [&] {
    if (!detail) return Ref<ITaxItem>();
    const std::string& wageCode = SDXMDict()->WageCode();
    // Without a taxpayer or before the cache is filled nothing can be found.
    Ref<ITaxItems> priorWage = current_.PriorWage();
    if (taxpayer && priorWage) {
      const int32_t at = priorWage->IndexOfKey(PriorMonthKey(taxpayer->NSRID(), wageCode, detail->GetMXSDYF()));
      if (at >= 0) return priorWage->GetTaxItem(at);
    }
    return ReportManager()->WageReport()->NewItem(wageCode);
  });
}

}  // namespace kq
