// A collection with a hash index of its entries' keys, for lists that are
// searched by key once per row of a load. Appending indexes the new entry;
// any other change marks the index stale and the next search rebuilds it.
#pragma once

#include <string>
#include <unordered_map>

#include "kq/base/items.h"

namespace kq::host {

template <class I>
class IndexedItems : public ItemsImpl<I> {
  using Base = ItemsImpl<I>;

 public:
  void SetItem(int32_t index, IUnknown* item) override {
    Base::SetItem(index, item);
    stale_ = true;
  }
  void Clear() override {
    Base::Clear();
    index_.clear();
    stale_ = false;
  }
  void Delete(int32_t index) override {
    Base::Delete(index);
    stale_ = true;
  }
  void Exchange(int32_t a, int32_t b) override {
    Base::Exchange(a, b);
    stale_ = true;
  }
  int32_t Add(IUnknown* item) override {
    const int32_t i = Base::Add(item);
    if (!stale_) Index(item, i);
    return i;
  }

 protected:
  // The index of the first entry with the key; -1 when none.
  int32_t IndexOfKeyText(const std::string& key) {
    if (stale_) Rebuild();
    auto it = index_.find(key);
    return it == index_.end() ? -1 : it->second;
  }
  // The key of an entry (empty for one without a key).
  virtual std::string KeyOf(IUnknown* item) = 0;

 private:
  void Rebuild() {
    index_.clear();
    for (int32_t i = 0; i < this->GetCount(); ++i) Index(this->GetItem(i).get(), i);
    stale_ = false;
  }
  void Index(IUnknown* item, int32_t i) {
    std::string key = KeyOf(item);
    if (!key.empty()) index_.try_emplace(std::move(key), i);  // the first entry of a key wins
  }

  std::unordered_map<std::string, int32_t> index_;
  bool stale_ = false;
};

}  // namespace kq::host
