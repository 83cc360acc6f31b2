/*
 * Turns an entry's original slot into its present list position by subtracting the number of
 * removed slots before it, which a Fenwick tree counts in logarithmic time.
 */
#include "src/taxmgr/wyid_positions.h"

namespace kq {

WyidPositions::WyidPositions(IJWRYNDSBTaxSummaryItems* summaries) {
  const int32_t n = summaries ? summaries->GetCount() : 0;
  // The tree is indexed from 1, hence one element more than there are entries. An absent list
  // gives n = 0, and lookups then answer -1.
  removed_.assign(static_cast<size_t>(n) + 1, 0);
  for (int32_t i = 0; i < n; ++i)
    if (Ref<IJWRYNDSBTaxSummaryItem> summary = summaries->GetSummary(i))
      slots_[summary->GetWYID()].slots.push_back(i);
}

int32_t WyidPositions::RemovedBefore(int32_t slot) const {
  int32_t count = 0;
  // Slots count from 0 and the tree from 1, so the prefix sum up to slot covers slots 0 to slot -
  // 1. For slot 6 the loop reads nodes 6 and 4, dropping the lowest set bit each time.
  for (int32_t i = slot; i > 0; i -= i & -i) count += removed_[static_cast<size_t>(i)];
  return count;
}

int32_t WyidPositions::IndexOf(const std::string& wyid) const {
  auto it = slots_.find(wyid);
  if (it == slots_.end() || it->second.next >= it->second.slots.size()) return -1;
  const int32_t slot = it->second.slots[it->second.next];
  return slot - RemovedBefore(slot);
}

void WyidPositions::Removed(const std::string& wyid) {
  auto it = slots_.find(wyid);
  if (it == slots_.end() || it->second.next >= it->second.slots.size()) return;
  // Advancing next makes the following entry with the same WYID the first one, so call this once
  // per deletion.
  const int32_t slot = it->second.slots[it->second.next++];
  // Adds one to the nodes covering this slot: with 8 entries, removing slot 4 raises nodes 5, 6
  // and 8.
  for (size_t i = static_cast<size_t>(slot) + 1; i < removed_.size(); i += i & -i) ++removed_[i];
}

}  // namespace kq
