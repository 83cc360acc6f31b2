// The caches after a save: an insert of a summary that is already cached
// becomes an update, and saved summaries of the current tax month keep the
// current summaries and current details in step with the tables.
#include "src/frame/services.h"
#include "src/taxmgr/tax_keys.h"
#include "src/taxmgr/tax_manager.h"

namespace kq {

bool TJWRYNDSBTaxManager::ExistsInCurrentData(IJWRYNDSBTaxSummaryItem* summary) {
  if (!summary || !currentSummaries_) return false;
  Ref<INsrItem> taxpayer = summary->GetTaxpayer();
  if (!taxpayer) return false;
  Ref<IJWRYNDSBTaxSummaryItems> same = currentSummaries_->SelectByNSRID(taxpayer->NSRID());
  for (int32_t i = 0; i < same->GetCount(); ++i) {
    Ref<IJWRYNDSBTaxSummaryItem> cached = same->GetSummary(i);
    if (cached && cached->GetBBLB() == summary->GetBBLB() && cached->GetSDYF() == summary->GetSDYF() &&
        cached->GetQSRQ() == summary->GetQSRQ() && cached->GetZZRQ() == summary->GetZZRQ())
      return true;
  }
  return false;
}

// A cache that is absent (no load with the default condition yet) is left
// absent: the summary and its rows are stored by then.
void TJWRYNDSBTaxManager::UpdateCurrentData(IJWRYNDSBTaxSummaryItem* summary, const std::string& saveType) {
  if (!summary || summary->GetSDYF() != Period()->CurrentTaxMonth()) return;
  Ref<IJWRYNDSBTaxDetailItems> rows = summary->GetDetailItems();
  if (saveType == kSaveInsert) {
    if (currentSummaries_) currentSummaries_->Add(summary);
    if (currentDetails_ && rows)
      for (int32_t i = 0; i < rows->GetCount(); ++i) currentDetails_->AddItem(rows->GetDetail(i).get());
  } else if (saveType == kSaveUpdate) {
    if (!currentDetails_ || !rows) return;
    for (int32_t i = 0; i < rows->GetCount(); ++i) {
      Ref<IJWRYNDSBTaxDetailItem> row = rows->GetDetail(i);
      if (!row) continue;
      const int32_t at = currentDetails_->IndexOfUniqueID(
          DetailRowKey(row->GetKJYWRID(), summary->GetWYID(), row->GetSDXM(), row->GetMXSDYF()));
      Ref<IJWRYNDSBTaxDetailItem> twin = at >= 0 ? currentDetails_->GetDetail(at) : Ref<IJWRYNDSBTaxDetailItem>();
      if (twin && twin.get() != row.get()) twin->AssignFrom(row.get());
    }
  } else if (saveType == kSaveDelete) {
    if (!currentSummaries_) return;
    const int32_t at = currentSummaries_->IndexOfWYID(summary->GetWYID());
    if (at >= 0) currentSummaries_->Delete(at);
  }
}

}  // namespace kq
