// A hash index of a list's keys that keeps no key: each slot holds a key's
// hash and the position of its entry, and a search checks each position of
// a matching hash against the entry itself. Eight bytes a slot, at most half
// of the slots in use.
//
// Positions enter in ascending order (a list indexed from its start, then
// appended to), and entries of one hash lie along the probe in the order
// they entered: the first that matches is the smallest position, and a
// search stops there.
#pragma once

#include <algorithm>
#include <cstdint>
#include <string_view>
#include <vector>

#include "kq/base/text_hash.h"

namespace kq::host {

class KeyIndex {
 public:
  static uint32_t Hash(std::string_view key) {
    const uint64_t h = TextHash(key);
    return static_cast<uint32_t>(h ^ (h >> 32));
  }

  explicit KeyIndex(size_t expected) { Resize(expected); }

  // position: above every position entered before.
  void Insert(uint32_t hash, int32_t position) {
    if (2 * (used_ + 1) > slots_.size()) Resize(used_ + 1);
    Place(hash, position);
  }

  // The smallest position of the hash for which matches(position) holds;
  // -1 when none.
  template <class Matches>
  int32_t Find(uint32_t hash, Matches&& matches) const {
    for (size_t s = hash & Mask(); slots_[s].position >= 0; s = (s + 1) & Mask()) {
      const Slot& slot = slots_[s];
      if (slot.hash == hash && matches(slot.position)) return slot.position;
    }
    return -1;
  }

 private:
  struct Slot {
    uint32_t hash = 0;
    int32_t position = -1;  // -1: free
  };

  size_t Mask() const { return slots_.size() - 1; }

  // Room for `count` entries; the entries so far are placed again, in the
  // order of their positions.
  void Resize(size_t count) {
    size_t size = 16;
    while (size < 2 * count) size *= 2;
    std::vector<Slot> old;
    old.swap(slots_);
    old.erase(std::remove_if(old.begin(), old.end(), [](const Slot& s) { return s.position < 0; }), old.end());
    std::sort(old.begin(), old.end(), [](const Slot& a, const Slot& b) { return a.position < b.position; });
    slots_.assign(size, Slot{});
    used_ = 0;
    for (const Slot& slot : old) Place(slot.hash, slot.position);
  }

  void Place(uint32_t hash, int32_t position) {
    size_t s = hash & Mask();
    while (slots_[s].position >= 0) s = (s + 1) & Mask();
    slots_[s] = Slot{hash, position};
    ++used_;
  }

  std::vector<Slot> slots_;
  size_t used_ = 0;
};

}  // namespace kq::host
