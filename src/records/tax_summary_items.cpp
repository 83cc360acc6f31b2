/*
 * Keeps a list of summaries together with two key indexes and answers look-ups from them. A change
 * goes to the base list and to both indexes, whose positions have to match the list's. Look-ups
 * first pass through Refresh, then compare the answer with the keys the summaries have now, and
 * force one rebuild where the two disagree.
 */
#include "src/records/tax_summary_items.h"

namespace kq {

using Summaries = TJWRYNDSBTaxSummaryItems;

namespace {

std::string WyidOf(IJWRYNDSBTaxSummaryItem* summary) { return summary ? summary->GetWYID() : std::string(); }

std::string NsridOf(IJWRYNDSBTaxSummaryItem* summary) {
  Ref<INsrItem> taxpayer = summary ? summary->GetTaxpayer() : Ref<INsrItem>();
  return taxpayer ? taxpayer->NSRID() : std::string();
}

}  // namespace

std::string Summaries::WyidAt(int32_t index) { return WyidOf(GetSummary(index).get()); }

std::string Summaries::NsridAt(int32_t index) { return NsridOf(GetSummary(index).get()); }

int32_t Summaries::Add(IUnknown* item) {
  const int32_t position = ItemsImpl::Add(item);
  // An item that does not offer the summary interface still adds an empty key, so the indexes'
  // positions stay level with the list's.
  Ref<IJWRYNDSBTaxSummaryItem> summary = QueryRef<IJWRYNDSBTaxSummaryItem>(item);
  byWyid_.Added(WyidOf(summary.get()));
  byNsrid_.Added(NsridOf(summary.get()));
  return position;
}

void Summaries::Delete(int32_t index) {
  ItemsImpl::Delete(index);
  byWyid_.Deleted(index);
  byNsrid_.Deleted(index);
}

void Summaries::SetItem(int32_t index, IUnknown* item) {
  ItemsImpl::SetItem(index, item);
  byWyid_.Reordered();
  byNsrid_.Reordered();
}

void Summaries::Exchange(int32_t a, int32_t b) {
  ItemsImpl::Exchange(a, b);
  byWyid_.Reordered();
  byNsrid_.Reordered();
}

void Summaries::Clear() {
  // The indexes are emptied at once, so the loop calls the base Delete directly; this class's own
  // Delete would report positions that the indexes no longer hold.
  byWyid_.Cleared();
  byNsrid_.Cleared();
  while (GetCount() > 0) ItemsImpl::Delete(GetCount() - 1);
}

void Summaries::Refresh(bool force) {
  // One stale index is enough to rebuild both, since a single walk collects both keys.
  if (!force && !byWyid_.Stale() && !byNsrid_.Stale()) return;
  std::vector<std::string> wyids, nsrids;
  for (int32_t i = 0; i < GetCount(); ++i) {
    Ref<IJWRYNDSBTaxSummaryItem> summary = GetSummary(i);
    wyids.push_back(WyidOf(summary.get()));
    nsrids.push_back(NsridOf(summary.get()));
  }
  byWyid_.Rebuild(wyids);
  byNsrid_.Rebuild(nsrids);
}

Ref<IJWRYNDSBTaxSummaryItem> Summaries::GetSummary(int32_t index) { return ItemAs<IJWRYNDSBTaxSummaryItem>(index); }

void Summaries::SetSummary(int32_t index, IJWRYNDSBTaxSummaryItem* summary) { SetItem(index, summary); }

int32_t Summaries::IndexOfWYID(const std::string& wyid) {
  Refresh(false);
  int32_t at = byWyid_.FirstOf(wyid);
  // With "a" and "b" indexed and the second summary since changed to "c", a look-up of "b" gets
  // position 1, reads "c" there, rebuilds and then finds nothing.
  if ((at >= 0 && WyidAt(at) != wyid) || (at < 0 && byWyid_.HasUnkeyed())) {
    Refresh(true);
    at = byWyid_.FirstOf(wyid);
  }
  return at;
}

Ref<IJWRYNDSBTaxSummaryItem> Summaries::FindByWYID(const std::string& wyid) {
  const int32_t index = IndexOfWYID(wyid);
  return index < 0 ? Ref<IJWRYNDSBTaxSummaryItem>() : GetSummary(index);
}

Ref<IJWRYNDSBTaxSummaryItems> Summaries::SelectByNSRID(const std::string& nsrid) {
  Ref<Summaries> selected = MakeRef<Summaries>();
  if (nsrid.empty()) return selected;  // summaries without a taxpayer are skipped
  Refresh(false);
  std::vector<int32_t> positions = byNsrid_.PositionsOf(nsrid);
  bool stale = byNsrid_.HasUnkeyed();  // a summary may have got its taxpayer since
  // Several summaries may share a taxpayer, so the positions are checked until one disagrees.
  for (int32_t at : positions) stale = stale || NsridAt(at) != nsrid;
  if (stale) {
    Refresh(true);
    positions = byNsrid_.PositionsOf(nsrid);
  }
  for (int32_t at : positions) selected->Add(GetItem(at).get());
  return selected;
}

void Summaries::AddAll(IJWRYNDSBTaxSummaryItems* items) {
  if (!items) return;
  // Counted first, so that a list can be appended to itself.
  const int32_t count = items->GetCount();
  for (int32_t i = 0; i < count; ++i) Add(items->GetItem(i).get());
}

}  // namespace kq
