// The amounts of a record of which most are zero: only the non-zero ones are
// kept, in slot order. While every kept amount fits in 32 bits (up to about
// 214,748 yuan) they take four bytes each, else eight. The first
// `LocalBytes` of them are inside the object; more go to one block on the
// heap. A return row carries some forty amounts and about five of them are
// set; a computed settlement row about sixteen.
#pragma once

#include <bit>
#include <cstdint>
#include <cstring>

#include "kq/currency.h"

namespace kq {

template <int LocalBytes>
class SparseAmounts {
  static_assert(LocalBytes >= 16 && LocalBytes % 8 == 0, "room for the heap block's pointer and size");

 public:
  static constexpr int kSlots = 62;

  SparseAmounts() = default;
  SparseAmounts(const SparseAmounts&) = delete;
  SparseAmounts& operator=(const SparseAmounts&) = delete;
  ~SparseAmounts() {
    if (OnHeap()) delete[] heap_.bytes;
  }

  // slot: 0 to kSlots - 1.
  Currency Get(int slot) const {
    const uint64_t bit = uint64_t{1} << slot;
    if (!(present_ & bit)) return Currency{};
    return Currency::FromRaw(At(Rank(bit)));
  }

  // Calls f(slot, value) for each amount that is not zero, in slot order.
  template <class F>
  void ForEach(F&& f) const {
    int i = 0;
    for (uint64_t rest = present_ & ~kFlags; rest; rest &= rest - 1, ++i)
      f(std::countr_zero(rest), Currency::FromRaw(At(i)));
  }

  void Set(int slot, Currency value) {
    const uint64_t bit = uint64_t{1} << slot;
    const int64_t v = value.raw;
    if (!(present_ & bit)) {
      if (v == 0) return;  // most loaded amounts are zero
      if ((Wide() || Narrow(v)) && (Count() + 1) * Width() <= Capacity()) return InsertInPlace(bit, v);
    } else if (v != 0) {
      if (Wide() || Narrow(v)) return Put(Rank(bit), v);
    } else if (!OnHeap()) {
      return RemoveInside(bit);
    }
    Relay(bit, v);
  }

  // Every amount at once: valueOf(s) for each slot s below count (at most
  // kSlots), laid out anew; the slots from count up become zero. For a
  // loader that has a record's whole set of amounts in hand.
  template <class F>
  void Assign(int count, F&& valueOf) {
    int64_t values[kSlots];
    int n = 0;
    bool wide = false;
    uint64_t slots = 0;
    for (int s = 0; s < count; ++s) {
      const int64_t v = static_cast<Currency>(valueOf(s)).raw;
      if (v == 0) continue;
      slots |= uint64_t{1} << s;
      wide = wide || !Narrow(v);
      values[n++] = v;
    }
    LayOut(slots, values, n, wide);
  }

  // Every amount at once from those that are not zero, for a loader that
  // gathered them itself: values[i] (not zero) is the amount of the i-th
  // slot set in slots (all below kSlots), in slot order; every other slot
  // becomes zero.
  void AssignNonZero(uint64_t slots, const int64_t* values) {
    const int n = Bits(slots);
    uint64_t outside = 0;  // a value outside 32 bits sets a bit here
    for (int i = 0; i < n; ++i) outside |= (static_cast<uint64_t>(values[i]) + uint64_t{0x80000000u}) >> 32;
    LayOut(slots, values, n, outside != 0);
  }

 private:
  static constexpr uint64_t kOnHeap = uint64_t{1} << 63;  // in present_: the values are in the heap block
  static constexpr uint64_t kWide = uint64_t{1} << 62;    // in present_: eight bytes a value
  static constexpr uint64_t kFlags = kOnHeap | kWide;

  // The number of bits set. Written out: the build targets processors
  // without a population count instruction, where std::popcount is a call.
  static int Bits(uint64_t x) {
    x = x - ((x >> 1) & 0x5555555555555555u);
    x = (x & 0x3333333333333333u) + ((x >> 2) & 0x3333333333333333u);
    x = (x + (x >> 4)) & 0x0F0F0F0F0F0F0F0Fu;
    return static_cast<int>((x * 0x0101010101010101u) >> 56);
  }
  static bool Narrow(int64_t v) { return v >= INT32_MIN && v <= INT32_MAX; }

  int Count() const { return Bits(present_ & ~kFlags); }
  bool OnHeap() const { return (present_ & kOnHeap) != 0; }
  bool Wide() const { return (present_ & kWide) != 0; }
  int Width() const { return Wide() ? 8 : 4; }
  int Capacity() const { return OnHeap() ? static_cast<int>(heap_.size) : LocalBytes; }
  // The place of a slot's value: the number of set slots below it.
  int Rank(uint64_t bit) const { return Bits(present_ & (bit - 1)); }
  unsigned char* Bytes() { return OnHeap() ? heap_.bytes : local_; }
  const unsigned char* Bytes() const { return OnHeap() ? heap_.bytes : local_; }

  int64_t At(int i) const {
    if (Wide()) {
      int64_t v;
      std::memcpy(&v, Bytes() + 8 * i, 8);
      return v;
    }
    int32_t v;
    std::memcpy(&v, Bytes() + 4 * i, 4);
    return v;
  }
  // v fits the width in use.
  void Put(int i, int64_t v) {
    if (Wide()) {
      std::memcpy(Bytes() + 8 * i, &v, 8);
    } else {
      const int32_t n = static_cast<int32_t>(v);
      std::memcpy(Bytes() + 4 * i, &n, 4);
    }
  }

  // A new value that fits the width in use, with room for it. The values
  // above it move up one by one: they are few, and mostly none (a load
  // writes the amounts in about slot order).
  void InsertInPlace(uint64_t bit, int64_t v) {
    const int at = Rank(bit);
    for (int i = Count(); i > at; --i) Put(i, At(i - 1));
    present_ |= bit;
    Put(at, v);
  }

  // A value set to zero while the values are inside the object.
  void RemoveInside(uint64_t bit) {
    const int at = Rank(bit);
    const int w = Width();
    std::memmove(local_ + at * w, local_ + (at + 1) * w, static_cast<size_t>((Count() - at - 1) * w));
    present_ &= ~bit;
  }

  // Sets slot `bit` to v by laying every value out anew.
  void Relay(uint64_t bit, int64_t v) {
    int64_t values[kSlots];
    int n = 0;
    bool wide = false;
    const uint64_t slots = (present_ & ~kFlags & ~bit) | (v != 0 ? bit : 0);
    for (uint64_t rest = slots; rest; rest &= rest - 1) {
      const uint64_t b = rest & (~rest + 1);
      const int64_t x = b == bit ? v : At(Rank(b));
      wide = wide || !Narrow(x);
      values[n++] = x;
    }
    LayOut(slots, values, n, wide);
  }

  // Makes values (n of them, those of slots in slot order) the store's:
  // four bytes a value unless one needs eight (wide), inside the object
  // when they fit, else in a heap block (kept when it is big enough).
  void LayOut(uint64_t slots, const int64_t* values, int n, bool wide) {
    const int w = wide ? 8 : 4;
    const int need = n * w;
    unsigned char* old = OnHeap() ? heap_.bytes : nullptr;
    if (need <= LocalBytes) {
      present_ = slots | (wide ? kWide : 0);
    } else if (old && need <= static_cast<int>(heap_.size)) {
      present_ = slots | kOnHeap | (wide ? kWide : 0);
      old = nullptr;  // kept
    } else {
      const uint32_t size = static_cast<uint32_t>(need + 4 * w);  // room for four more
      unsigned char* block = new unsigned char[size];
      heap_.bytes = block;  // the old block's address is in `old`
      heap_.size = size;
      present_ = slots | kOnHeap | (wide ? kWide : 0);
    }
    unsigned char* bytes = Bytes();
    if (wide) {
      std::memcpy(bytes, values, static_cast<size_t>(n) * 8);
    } else {
      for (int i = 0; i < n; ++i) {
        const auto v = static_cast<int32_t>(values[i]);
        std::memcpy(bytes + 4 * i, &v, 4);
      }
    }
    delete[] old;
  }

  uint64_t present_ = 0;  // bit s: slot s is not zero; and kOnHeap, kWide
  union {
    alignas(8) unsigned char local_[LocalBytes];  // while the values fit
    struct {
      unsigned char* bytes;
      uint32_t size;
    } heap_;
  };
};

}  // namespace kq
