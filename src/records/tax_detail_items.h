// TJWRYNDSBTaxDetailItems: the detail rows of one or more summaries, with an
// index from a row's key (UniqueID) to its position.
//
// Only rows entered with AddItem are indexed; when a key is entered twice the
// index answers the position entered last. The index follows the collection:
// after Clear, Delete, Exchange and SetDetail (or SetItem) it never names a
// position that holds another row.
#pragma once

#include <string>
#include <unordered_map>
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

 private:
  // What the key index knows of the entry at the same position.
  struct KeyEntry {
    bool indexed = false;  // entered with AddItem
    uint64_t order = 0;    // when it was entered
    std::string key;
  };
  void RebuildIndex();

  std::vector<KeyEntry> keys_;  // parallel to the entries
  std::unordered_map<std::string, int32_t> index_;
  uint64_t entered_ = 0;
};

}  // namespace kq
