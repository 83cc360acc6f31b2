// TJWRYNDSBTaxDetailItems: the detail rows of one or more summaries, found by
// a row's key (UniqueID).
//
// Only rows entered with AddItem are found by their key; when a key is
// entered twice the search answers the row entered last. The answer follows
// the collection: after Clear, Delete, Exchange and SetDetail (or SetItem) it
// never names a position that holds another row.
//
// A summary's thirteen rows are searched by walking them, comparing the key's
// fields without writing a key's text. A big collection (the rows of a whole
// month) keeps a hash index of the keys' positions, made by the first search
// and checked against the row on a hit; a change of order marks it stale and
// the next search makes it again.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "kq/base/items.h"
#include "kq/records.h"

namespace kq {

class TJWRYNDSBTaxDetailItems : public ItemsImpl<IJWRYNDSBTaxDetailItems> {
 public:
  TJWRYNDSBTaxDetailItems() = default;

  void SetItem(int32_t index, IUnknown* item) override;
  void Clear() override;
  void Delete(int32_t index) override;
  void Exchange(int32_t a, int32_t b) override;
  int32_t Add(IUnknown* item) override;

  int32_t AddItem(IJWRYNDSBTaxDetailItem* row) override;
  bool FilterByHZID(IJWRYNDSBTaxDetailItems* rows, const std::string& hzid) override;
  Ref<IJWRYNDSBTaxDetailItem> GetDetail(int32_t index) override;
  int32_t IndexOfUniqueID(const std::string& key) override;
  Ref<IJWRYNDSBTaxDetailItem> RetItem(const std::string& month, const std::string& sdxm) override;
  void SetDetail(int32_t index, IJWRYNDSBTaxDetailItem* row) override;

  // IndexOfUniqueID and AddItem with the key's hash (DetailKeyHash of its
  // text) already made: of key, and of the row's key as it is now.
  int32_t IndexOfKey(std::string_view key, uint64_t keyHash);
  int32_t AddItem(IJWRYNDSBTaxDetailItem* row, uint64_t keyHash);
  // The row at a position that IndexOfKey answered, without a reference.
  IJWRYNDSBTaxDetailItem* FoundRow(int32_t position) const { return EnteredRow(position); }

  // Up to this many entries a search walks the list; beyond, it uses the index.
  static constexpr int32_t kWalkedUpTo = 32;

 private:
  // The row entered at a position (its entry entered).
  IJWRYNDSBTaxDetailItem* EnteredRow(int32_t position) const;
  // Whether the entry at position was entered after `after` and holds key.
  bool Answers(int32_t position, uint32_t tag, std::string_view key, uint32_t after) const;
  // Enters the row added at position with the tag of its key.
  int32_t Enter(int32_t position, uint32_t tag);
  void BuildIndex();
  void Index(int32_t position);  // into a table with room
  // The slot that holds an indexed position.
  size_t SlotOf(int32_t position) const;

  // Per entry: 0 when it was not entered with AddItem, else its number in
  // the order of entering (1, 2, ...); and the hash of its key. Side by side,
  // so a probe reads both at once.
  struct Entry {
    uint32_t entered = 0;
    uint32_t tag = 0;
  };
  std::vector<Entry> entries_;
  uint32_t lastEntered_ = 0;
  // Open addressing over the tags: per slot the position + 1 of an entered
  // entry (0 for a free slot), marked kMore when a slot of the same tag lies
  // after it on the probe, and the entry's tag, so a probe reads no entry of
  // another tag and ends at the last slot of its own; made by the first
  // search of a big collection, stale after a change of order.
  static constexpr uint32_t kMore = 0x80000000u;
  struct Slot {
    uint32_t ref = 0;
    uint32_t tag = 0;
  };
  std::vector<Slot> slots_;
  size_t slotsUsed_ = 0;
  bool indexed_ = false;
};

}  // namespace kq
