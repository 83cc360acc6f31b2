// The positions of a list's entries by a text key (a summary's WYID or its
// taxpayer's NSRID), kept beside the list so that finding an entry is not a
// walk. Each entry gets a number when it enters; the numbers ascend in list
// order, so an entry's position is a binary search. Adding and deleting keep
// the index; after a change of order (SetItem, Exchange) it is stale and the
// list rebuilds it before the next look-up. The key is the one the entry had
// when it was indexed.
#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

namespace kq {

class KeyPositions {
 public:
  void Added(const std::string& key);  // an entry at the end
  void Deleted(int32_t position);
  void Reordered() { stale_ = true; }  // SetItem, Exchange
  void Cleared();
  bool Stale() const { return stale_; }
  // Whether an entry was indexed without a key (it may have one by now).
  bool HasUnkeyed() const { return unkeyed_ > 0; }
  // The keys of every entry, in list order.
  void Rebuild(const std::vector<std::string>& keys);

  // Positions of the entries with the key, in list order (the index must
  // not be stale).
  std::vector<int32_t> PositionsOf(const std::string& key) const;
  // The first of them, or -1.
  int32_t FirstOf(const std::string& key) const;

 private:
  int32_t PositionOfNumber(uint64_t number) const;

  bool stale_ = false;
  int32_t unkeyed_ = 0;
  uint64_t next_ = 0;
  std::vector<uint64_t> numbers_;  // per position, ascending
  // Per position: the key as held in byKey_ (whose entries stay where they
  // are while any position has their key), or null for an empty key.
  std::vector<const std::string*> keys_;
  std::unordered_map<std::string, std::vector<uint64_t>> byKey_;  // ascending numbers
};

}  // namespace kq
