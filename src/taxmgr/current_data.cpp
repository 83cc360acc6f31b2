/*
 * Identifies summaries by a settlement key and keeps the cached lists in step with saves. Searches
 * for a settlement or a month first narrow the summaries by NSRID and then compare the remaining
 * fields. UpdateCurrentData changes the lists in place, so whoever holds one of them sees the
 * change.
 */
#include "src/taxmgr/current_data.h"

#include <bit>
#include <cstdint>

#include "kq/base/month.h"
#include "src/frame/services.h"
#include "src/records/tax_keys.h"

namespace kq {

namespace {

// A date of the key as the 16 hexadecimal digits of its value: equal dates
// give equal digits (0 and -0 alike), and no printf runs for every summary.
void AppendDateKey(std::string& key, DateTime date) {
  static constexpr char kHex[] = "0123456789abcdef";
  // Adding 0.0 turns -0 into 0 and leaves other numbers alone. The highest digit comes first, so
  // 1.0 gives 3ff0000000000000.
  const uint64_t bits = std::bit_cast<uint64_t>(date + 0.0);
  for (int shift = 60; shift >= 0; shift -= 4) key += kHex[(bits >> shift) & 0xf];
}

}  // namespace

std::string SettlementKey(IJWRYNDSBTaxSummaryItem* summary) {
  Ref<INsrItem> taxpayer = summary ? summary->GetTaxpayer() : Ref<INsrItem>();
  if (!taxpayer) return {};
  std::string key = taxpayer->NSRID();
  // The separator keeps neighbouring fields apart: without it "1" then "23" would give the same
  // key as "12" then "3". It also means that a key with a taxpayer is not empty, even when its
  // texts are.
  key += '\x1f';
  key += summary->GetBBLB();
  key += '\x1f';
  key += summary->GetSDYF();
  key += '\x1f';
  AppendDateKey(key, summary->GetQSRQ());
  key += '\x1f';
  AppendDateKey(key, summary->GetZZRQ());
  return key;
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
  // The key is empty just when the summary has no taxpayer, so this return has to stay ahead of
  // the GetTaxpayer() call below, which is dereferenced unchecked.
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
      // The key takes the summary's WYID, not the row's own HZID. A row without a cached twin is
      // passed over, and one that is itself the cached object needs no copying.
      const int32_t at = details_->IndexOfUniqueID(
          DetailRowKey(row->GetKJYWRID(), summary->GetWYID(), row->GetSDXM(), row->GetMXSDYF()));
      Ref<IJWRYNDSBTaxDetailItem> twin = at >= 0 ? details_->GetDetail(at) : Ref<IJWRYNDSBTaxDetailItem>();
      if (twin && twin.get() != row.get()) twin->AssignFrom(row.get());
    }
  } else if (saveType == kSaveDelete) {
    if (!summaries_) return;
    // Searching by WYID, not by object, lets a delete made through another copy of the summary
    // find the cached one.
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
    // SDYF only has to fall in the same month, while BBLB and SBND must be equal as text.
    if (cached && SameMonth(cached->GetSDYF(), sdyf) && cached->GetBBLB() == bblb && cached->GetSBND() == sbnd) return cached;
  }
  return {};
}

}  // namespace kq
