// A collection searched by its entries' keys. A short list is searched entry
// by entry; a longer one gets a hash index (host/key_index.h) at its first
// search, so a list that is never searched costs only its references.
// Appending to an indexed list indexes the new entry; any other change drops
// the index and the next search builds it again. The first entry of a key
// is the one found; an entry without a key is never found.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "host/key_index.h"
#include "kq/base/items.h"

namespace kq::host {

template <class I>
class IndexedItems : public ItemsImpl<I> {
  using Base = ItemsImpl<I>;

 public:
  void SetItem(int32_t index, IUnknown* item) override {
    Base::SetItem(index, item);
    index_.reset();
  }
  void Clear() override {
    Base::Clear();
    index_.reset();
  }
  void Delete(int32_t index) override {
    Base::Delete(index);
    index_.reset();
  }
  void Exchange(int32_t a, int32_t b) override {
    Base::Exchange(a, b);
    index_.reset();
  }
  int32_t Add(IUnknown* item) override {
    // Room for a short list at once (a taxpayer's months), not one by one.
    if (this->GetCount() == 0) this->Reserve(kScanned);
    const int32_t i = Base::Add(item);
    if (index_) AddToIndex(item, i);
    return i;
  }

 protected:
  // Lists of at most this many entries are searched without an index.
  static constexpr int32_t kScanned = 16;

  // The index of the first entry with the key; -1 when none.
  int32_t IndexOfKeyText(std::string_view key) {
    if (key.empty()) return -1;
    const int32_t count = this->GetCount();
    if (count <= kScanned && !index_) {
      for (int32_t i = 0; i < count; ++i)
        if (HasKey(this->ItemPointer(i), key)) return i;
      return -1;
    }
    if (!index_) Build();
    return index_->keys.Find(KeyHash(key), [&](int32_t i) { return HasKey(this->ItemPointer(i), key); });
  }

  // Appends the entry's key to out; false for an entry without a key.
  virtual bool AppendKey(IUnknown* item, std::string& out) = 0;
  // Whether the entry's key is `key` (never empty).
  virtual bool HasKey(IUnknown* item, std::string_view key) = 0;
  // The hash by which a key is indexed: any function of the key's text.
  virtual uint32_t KeyHash(std::string_view key) const { return KeyIndex::Hash(key); }

 private:
  struct Indexed {
    explicit Indexed(size_t count) : keys(count) {}
    KeyIndex keys;
    std::string key;  // the key being indexed, kept for its buffer
  };

  void Build() {
    index_ = std::make_unique<Indexed>(static_cast<size_t>(this->GetCount()));
    for (int32_t i = 0; i < this->GetCount(); ++i) AddToIndex(this->ItemPointer(i), i);
  }
  void AddToIndex(IUnknown* item, int32_t i) {
    std::string& key = index_->key;
    key.clear();
    if (AppendKey(item, key) && !key.empty()) index_->keys.Insert(KeyHash(key), i);
  }

  std::unique_ptr<Indexed> index_;  // none until a search needs it
};

}  // namespace kq::host
