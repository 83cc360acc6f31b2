// The amounts of a record of which most are zero: only the non-zero ones are
// kept, in slot order, the first `Local` of them inside the object and more
// on the heap. A return row carries some forty amounts and about five of
// them are set.
#pragma once

#include <algorithm>
#include <cstdint>

#include "kq/currency.h"

namespace kq::host {

template <int Local>
class SparseAmounts {
 public:
  static constexpr int kSlots = 63;

  SparseAmounts() = default;
  SparseAmounts(const SparseAmounts&) = delete;
  SparseAmounts& operator=(const SparseAmounts&) = delete;
  ~SparseAmounts() {
    if (OnHeap()) delete[] heap_.values;
  }

  // slot: 0 to kSlots - 1.
  Currency Get(int slot) const {
    const uint64_t bit = uint64_t{1} << slot;
    if (!(present_ & bit)) return Currency{};
    return Currency::FromRaw(Values()[Rank(bit)]);
  }

  void Set(int slot, Currency value) {
    const uint64_t bit = uint64_t{1} << slot;
    if (!(present_ & bit)) {
      if (value.raw != 0) Insert(bit, Rank(bit), value.raw);  // most loaded amounts are zero
    } else if (value.raw != 0) {
      Values()[Rank(bit)] = value.raw;
    } else {
      Remove(bit, Rank(bit));
    }
  }

 private:
  static constexpr uint64_t kOnHeap = uint64_t{1} << kSlots;  // in present_: the values are on the heap

  // The number of bits set. Written out: the build targets processors
  // without a population count instruction, where std::popcount is a call.
  static int Bits(uint64_t x) {
    x = x - ((x >> 1) & 0x5555555555555555u);
    x = (x & 0x3333333333333333u) + ((x >> 2) & 0x3333333333333333u);
    x = (x + (x >> 4)) & 0x0F0F0F0F0F0F0F0Fu;
    return static_cast<int>((x * 0x0101010101010101u) >> 56);
  }
  int Count() const { return Bits(present_ & ~kOnHeap); }
  bool OnHeap() const { return (present_ & kOnHeap) != 0; }
  // The place of a slot's value: the number of set slots below it.
  int Rank(uint64_t bit) const { return Bits(present_ & (bit - 1)); }
  int64_t* Values() { return OnHeap() ? heap_.values : local_; }
  const int64_t* Values() const { return OnHeap() ? heap_.values : local_; }

  void Insert(uint64_t bit, int at, int64_t value) {
    const int n = Count();
    if (n < Local) {
      std::copy_backward(local_ + at, local_ + n, local_ + n + 1);
      local_[at] = value;
    } else if (n == Local || n == heap_.capacity) {  // into a new heap block
      const int capacity = n == Local ? 2 * Local : std::min(2 * n, kSlots);
      int64_t* block = new int64_t[static_cast<size_t>(capacity)];
      const int64_t* old = Values();
      std::copy(old, old + at, block);
      block[at] = value;
      std::copy(old + at, old + n, block + at + 1);
      if (n > Local) delete[] heap_.values;
      heap_.values = block;
      heap_.capacity = capacity;
      present_ |= kOnHeap;
    } else {
      std::copy_backward(heap_.values + at, heap_.values + n, heap_.values + n + 1);
      heap_.values[at] = value;
    }
    present_ |= bit;
  }

  void Remove(uint64_t bit, int at) {
    const int n = Count();
    if (n == Local + 1) {  // back inside the object
      int64_t* block = heap_.values;
      std::copy(block, block + at, local_);
      std::copy(block + at + 1, block + n, local_ + at);
      delete[] block;
      present_ &= ~kOnHeap;
    } else {
      int64_t* values = Values();
      std::copy(values + at + 1, values + n, values + at);
    }
    present_ &= ~bit;
  }

  uint64_t present_ = 0;  // bit s: slot s is not zero; and kOnHeap
  union {
    int64_t local_[Local];  // while at most Local are set
    struct {
      int64_t* values;
      int capacity;
    } heap_;
  };
};

}  // namespace kq::host
