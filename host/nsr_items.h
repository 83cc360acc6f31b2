// INsrItems: a list of taxpayers, searched by NSRID.
#pragma once

#include "host/indexed_items.h"
#include "kq/host/taxpayer.h"

namespace kq::host {

// Adds typed access to IndexedItems and tells it, through the two key hooks, which text an item is
// found by.
class TNsrItems : public IndexedItems<INsrItems> {
 public:
  TNsrItems() = default;
  Ref<INsrItem> GetNsrItem(int32_t index) override { return this->template ItemAs<INsrItem>(index); }
  int32_t IndexOfNSRID(const std::string& nsrid) override { return IndexOfKeyText(nsrid); }
  int32_t AddNsrItem(INsrItem* item) override { return Add(item); }

 protected:
  // Adds to what out already holds; false for an item that has no INsrItem.
  bool AppendKey(IUnknown* item, std::string& out) override;
  bool HasKey(IUnknown* item, std::string_view key) override;
};

}  // namespace kq::host
