// ITaxItems: return items searched by their key "NSRID_SDXM_first_last".
#pragma once

#include "host/indexed_items.h"
#include "kq/host/report_manager.h"

namespace kq::host {

class TTaxItems : public IndexedItems<ITaxItems> {
 public:
  TTaxItems() = default;
  Ref<ITaxItem> GetTaxItem(int32_t index) override {
    return index >= 0 && index < GetCount() ? QueryRef<ITaxItem>(ItemPointer(index)) : Ref<ITaxItem>();
  }
  int32_t IndexOfKey(const std::string& key) override { return IndexOfKeyText(key); }
  int32_t AddTaxItem(ITaxItem* item) override { return Add(item); }

 protected:
  // A host item's own key; for another ITaxItem the key of its month.
  bool AppendKey(IUnknown* item, std::string& out) override;
  bool HasKey(IUnknown* item, std::string_view key) override;
  // A taxpayer's items of one income item lie side by side in the index,
  // month after month, so the searches of one summary's months stay in a
  // few cache lines: the hash of "NSRID_SDXM_" plus the number of the
  // period's first month.
  uint32_t KeyHash(std::string_view key) const override;
};

}  // namespace kq::host
