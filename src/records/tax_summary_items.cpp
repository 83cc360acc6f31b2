#include "src/records/tax_summary_items.h"

namespace kq {

using Summaries = TJWRYNDSBTaxSummaryItems;

Ref<IJWRYNDSBTaxSummaryItem> Summaries::GetSummary(int32_t index) { return ItemAs<IJWRYNDSBTaxSummaryItem>(index); }

void Summaries::SetSummary(int32_t index, IJWRYNDSBTaxSummaryItem* summary) { SetItem(index, summary); }

int32_t Summaries::IndexOfWYID(const std::string& wyid) {
  for (int32_t i = 0; i < GetCount(); ++i) {
    Ref<IJWRYNDSBTaxSummaryItem> summary = GetSummary(i);
    if (summary && summary->GetWYID() == wyid) return i;
  }
  return -1;
}

Ref<IJWRYNDSBTaxSummaryItem> Summaries::FindByWYID(const std::string& wyid) {
  const int32_t index = IndexOfWYID(wyid);
  return index < 0 ? Ref<IJWRYNDSBTaxSummaryItem>() : GetSummary(index);
}

Ref<IJWRYNDSBTaxSummaryItems> Summaries::SelectByNSRID(const std::string& nsrid) {
  Ref<Summaries> selected = MakeRef<Summaries>();
  for (int32_t i = 0; i < GetCount(); ++i) {
    Ref<IJWRYNDSBTaxSummaryItem> summary = GetSummary(i);
    if (!summary) continue;
    Ref<INsrItem> taxpayer = summary->GetTaxpayer();
    if (taxpayer && taxpayer->NSRID() == nsrid) selected->Add(summary.get());
  }
  return selected;
}

void Summaries::AddAll(IJWRYNDSBTaxSummaryItems* items) {
  if (!items) return;
  // Counted first, so that a list can be appended to itself.
  const int32_t count = items->GetCount();
  for (int32_t i = 0; i < count; ++i) Add(items->GetItem(i).get());
}

}  // namespace kq
