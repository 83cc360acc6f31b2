#include "src/taxmgr/current_data.h"

#include "kq/base/month.h"
#include "src/frame/services.h"
#include "src/records/tax_keys.h"

namespace kq {

std::string SettlementKey(IJWRYNDSBTaxSummaryItem* summary) {
  Ref<INsrItem> taxpayer = summary ? summary->GetTaxpayer() : Ref<INsrItem>();
  if (!taxpayer) return {};
  return taxpayer->NSRID() + '\x1f' + summary->GetBBLB() + '\x1f' + summary->GetSDYF() + '\x1f' +
         std::to_string(summary->GetQSRQ()) + '\x1f' + std::to_string(summary->GetZZRQ());
}

void CurrentData::Replace(Ref<ITaxItems> wage, Ref<ITaxItems> bonus, Ref<IJWRYNDSBTaxDetailItems> details,
                          Ref<IJWRYNDSBTaxSummaryItems> summaries) {
  ReplacePrior(std::move(wage), std::move(bonus), std::move(details));
  summaries_ = std::move(summaries);
}

void CurrentData::ReplacePrior(Ref<ITaxItems> wage, Ref<ITaxItems> bonus, Ref<IJWRYNDSBTaxDetailItems> details) {
  priorWage_ = std::move(wage);
  priorBonus_ = std::move(bonus);
  details_ = std::move(details);
}

bool CurrentData::ExistsInCurrentData(IJWRYNDSBTaxSummaryItem* summary) const {
  if (!summary || !summaries_) return false;
  const std::string key = SettlementKey(summary);
  if (key.empty()) return false;
  Ref<IJWRYNDSBTaxSummaryItems> same = summaries_->SelectByNSRID(summary->GetTaxpayer()->NSRID());
  for (int32_t i = 0; i < same->GetCount(); ++i)
    if (SettlementKey(same->GetSummary(i).get()) == key) return true;
  return false;
}

void CurrentData::UpdateCurrentData(IJWRYNDSBTaxSummaryItem* summary, const std::string& saveType) {
  if (!summary || !SameMonth(summary->GetSDYF(), Period()->CurrentTaxMonth())) return;
  Ref<IJWRYNDSBTaxDetailItems> rows = summary->GetDetailItems();
  if (saveType == kSaveInsert) {
    if (summaries_) summaries_->Add(summary);
    if (details_ && rows)
      for (int32_t i = 0; i < rows->GetCount(); ++i) details_->AddItem(rows->GetDetail(i).get());
  } else if (saveType == kSaveUpdate) {
    if (!details_ || !rows) return;
    for (int32_t i = 0; i < rows->GetCount(); ++i) {
      Ref<IJWRYNDSBTaxDetailItem> row = rows->GetDetail(i);
      if (!row) continue;
      const int32_t at = details_->IndexOfUniqueID(
          DetailRowKey(row->GetKJYWRID(), summary->GetWYID(), row->GetSDXM(), row->GetMXSDYF()));
      Ref<IJWRYNDSBTaxDetailItem> twin = at >= 0 ? details_->GetDetail(at) : Ref<IJWRYNDSBTaxDetailItem>();
      if (twin && twin.get() != row.get()) twin->AssignFrom(row.get());
    }
  } else if (saveType == kSaveDelete) {
    if (!summaries_) return;
    const int32_t at = summaries_->IndexOfWYID(summary->GetWYID());
    if (at >= 0) summaries_->Delete(at);
  }
}

Ref<IJWRYNDSBTaxSummaryItem> CurrentData::FindSummary(const std::string& nsrid, const std::string& sdyf,
                                                      const std::string& bblb, const std::string& sbnd) const {
  if (!summaries_) return {};
  Ref<IJWRYNDSBTaxSummaryItems> same = summaries_->SelectByNSRID(nsrid);
  for (int32_t i = 0; i < same->GetCount(); ++i) {
    Ref<IJWRYNDSBTaxSummaryItem> cached = same->GetSummary(i);
    if (cached && SameMonth(cached->GetSDYF(), sdyf) && cached->GetBBLB() == bblb && cached->GetSBND() == sbnd) return cached;
  }
  return {};
}

}  // namespace kq
