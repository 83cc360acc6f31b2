// The caches after a save: an insert of a summary that is already cached
// becomes an update, and saved summaries of the current tax month keep the
// current summaries and current details in step with the tables.
#include "src/frame/services.h"
#include "src/records/tax_keys.h"
#include "src/taxmgr/tax_manager.h"

namespace kq {

namespace {

// What makes two summaries the same settlement: taxpayer, category, month
// and period. Empty for a summary without a taxpayer record.
std::string SettlementKey(IJWRYNDSBTaxSummaryItem* summary) {
  Ref<INsrItem> taxpayer = summary ? summary->GetTaxpayer() : Ref<INsrItem>();
  if (!taxpayer) return {};
  return taxpayer->NSRID() + '\x1f' + summary->GetBBLB() + '\x1f' + summary->GetSDYF() + '\x1f' +
         std::to_string(summary->GetQSRQ()) + '\x1f' + std::to_string(summary->GetZZRQ());
}

}  // namespace

void TJWRYNDSBTaxManager::IndexCurrentSummaries() {
  currentIndex_.reset();
  wyidPositions_.reset();
  if (!currentSummaries_) return;
  currentIndex_ = std::make_unique<std::unordered_map<std::string, int32_t>>();
  for (int32_t i = 0; i < currentSummaries_->GetCount(); ++i)
    CountInIndex(currentSummaries_->GetSummary(i).get(), 1);
}

void TJWRYNDSBTaxManager::DropCurrentSummaryIndex() {
  currentIndex_.reset();
  wyidPositions_.reset();
}

void TJWRYNDSBTaxManager::CountInIndex(IJWRYNDSBTaxSummaryItem* summary, int32_t delta) {
  if (!currentIndex_) return;
  const std::string key = SettlementKey(summary);
  if (key.empty()) return;
  if (((*currentIndex_)[key] += delta) <= 0) currentIndex_->erase(key);
}

bool TJWRYNDSBTaxManager::ExistsInCurrentData(IJWRYNDSBTaxSummaryItem* summary) {
  if (!summary || !currentSummaries_) return false;
  Ref<INsrItem> taxpayer = summary->GetTaxpayer();
  if (!taxpayer) return false;
  if (currentIndex_) return currentIndex_->count(SettlementKey(summary)) > 0;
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
    if (currentSummaries_) {
      currentSummaries_->Add(summary);
      wyidPositions_.reset();
      CountInIndex(summary, 1);
    }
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
    // In a batch the positions by WYID are kept from its first delete on, so
    // that a batch of many deletes does not walk the list for each one.
    if (currentIndex_ && !wyidPositions_) wyidPositions_ = std::make_unique<WyidPositions>(currentSummaries_.get());
    const std::string wyid = summary->GetWYID();
    const int32_t at = wyidPositions_ ? wyidPositions_->IndexOf(wyid) : currentSummaries_->IndexOfWYID(wyid);
    if (at < 0) return;
    CountInIndex(currentSummaries_->GetSummary(at).get(), -1);
    currentSummaries_->Delete(at);
    if (wyidPositions_) wyidPositions_->Removed(wyid);
  }
}

}  // namespace kq
