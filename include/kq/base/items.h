// TItems: the collection behind every record list. ItemsImpl<I> implements
// interface I (IItems or a descendant); derived collections add their
// operations from slot 13 on.
#pragma once

#include <vector>

#include "kq/com.h"
#include "kq/items.h"

#pragma GCC visibility push(default)

namespace kq {

template <class I>
class ItemsImpl : public RefCounted<I> {
 public:
  Ref<IUnknown> GetItem(int32_t index) override {
    if (index < 0 || index >= GetCount()) return {};
    return items_[static_cast<size_t>(index)];
  }
  int32_t GetCount() override { return static_cast<int32_t>(items_.size()); }
  ItemsCallback GetOnNotify() override { return notify_; }
  void SetOnNotify(ItemsCallback callback) override { notify_ = callback; }
  void SetItem(int32_t index, IUnknown* item) override {
    CheckIndex(index);
    items_[static_cast<size_t>(index)] = Ref<IUnknown>(item);
  }
  void ReservedOp() override {}
  void Clear() override {
    while (!items_.empty()) Delete(static_cast<int32_t>(items_.size()) - 1);
  }
  void Delete(int32_t index) override {
    CheckIndex(index);
    Ref<IUnknown> item = items_[static_cast<size_t>(index)];
    items_.erase(items_.begin() + index);
    Notify(item.get(), ListChange::Deleted);
  }
  void Exchange(int32_t a, int32_t b) override {
    CheckIndex(a);
    CheckIndex(b);
    std::swap(items_[static_cast<size_t>(a)], items_[static_cast<size_t>(b)]);
  }
  int32_t Add(IUnknown* item) override {
    items_.emplace_back(item);
    Notify(item, ListChange::Added);
    return static_cast<int32_t>(items_.size()) - 1;
  }

  // Typed access for derived collections: the entry at index asked for T.
  template <class T>
  Ref<T> ItemAs(int32_t index) {
    return QueryRef<T>(GetItem(index));
  }

 protected:
  ItemsImpl() = default;
  ~ItemsImpl() override { Clear(); }
  void CheckIndex(int32_t index);  // raises kq::IndexError ("List index out of bounds (%d)")
  // Room for n entries, where a collection knows how many it will hold.
  void Reserve(size_t n) { items_.reserve(n); }
  // The interface held at a valid index, without taking a reference.
  IUnknown* ItemPointer(int32_t index) const { return items_[static_cast<size_t>(index)].get(); }
  void Notify(IUnknown* item, ListChange change) {
    if (notify_.fn) notify_.fn(notify_.context, item, change);
  }

 private:
  std::vector<Ref<IUnknown>> items_;
  ItemsCallback notify_;
};

// A plain IItems.
class TItems : public ItemsImpl<IItems> {
 public:
  TItems() = default;
};

}  // namespace kq

#include "kq/base/items_inl.h"

#pragma GCC visibility pop
