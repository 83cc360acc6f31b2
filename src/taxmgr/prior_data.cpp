// Prior data: what the host's wage report and bonus report hold for the
// months of a settlement, read in bulk or for one period.
#include "kq/base/format.h"
#include "kq/base/month.h"
#include "kq/errors.h"
#include "src/frame/operation.h"
#include "src/frame/services.h"
#include "src/records/tax_keys.h"
#include "src/taxmgr/prior_data.h"
#include "src/taxmgr/tax_manager.h"

namespace kq {

Status LoadPriorData(PriorKind kind, const std::string& first, const std::string& last, Ref<ITaxItems>& items,
                     IProgressView* progress, const std::string& nsrid) {
  const bool wage = kind == PriorKind::Wage;
  Ref<ISDXMCodeDict> codes = SDXMDict();
  const std::string sdxm = wage ? codes->WageCode() : codes->BonusCode();
  Ref<IReportService> report = wage ? ReportManager()->WageReport() : ReportManager()->BonusReport();
  Ref<ITaxQueryCondition> condition = report->NewCondition(0);
  condition->SetSDXM(sdxm);
  if (!nsrid.empty()) condition->SetNSRID(nsrid);
  condition->SetFirstMonth(first);
  condition->SetLastMonth(last);
  if (report->LoadItems(items, true, 1, condition.get(), progress, 0) && items) return Status::Ok();
  if (items) items->Clear();
  return Status::Error(kErrDatabase, Format("加载%s数据失败（%s至%s）", sdxm.c_str(), first.c_str(), last.c_str()));
}

std::string JanuaryBefore(const std::string& month) { return Month(YearOfMonth(month) - 1, 1).Text(); }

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
