// The positions of a summary list's entries by WYID, for a batch that
// deletes many of them: the first entry with a WYID (in list order) is found
// without walking the list, and its removal shifts the positions after it.
#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "kq/records.h"

namespace kq {

class WyidPositions {
 public:
  // Indexes the list as it is now; its entries are its slots.
  explicit WyidPositions(IJWRYNDSBTaxSummaryItems* summaries);

  // The list position of the first remaining entry with the WYID; -1 when
  // none (the same answer as IndexOfWYID).
  int32_t IndexOf(const std::string& wyid) const;
  // The entry at that position has been deleted from the list.
  void Removed(const std::string& wyid);

 private:
  int32_t RemovedBefore(int32_t slot) const;

  // Per WYID its slots in list order, from next_ on still in the list.
  struct Slots {
    std::vector<int32_t> slots;
    size_t next = 0;
  };
  std::unordered_map<std::string, Slots> slots_;
  std::vector<int32_t> removed_;  // Fenwick tree of the removed slots
};

}  // namespace kq
