/*
 * Keeps one copy of each distinct text in a hash table with linear probing, and assigns repeats
 * from it. An empty text marks a free slot.
 */
#include "kq/base/shared_texts.h"

#include <cstring>
#include <utility>

#include "kq/base/text_hash.h"

namespace kq {

void SharedTexts::AssignLong(CompactText& field, std::string_view text) {
  if (slots_.empty()) slots_.resize(1024);
  const uint64_t hash = TextHash(text);
  const size_t mask = slots_.size() - 1;
  size_t at = static_cast<size_t>(hash) & mask;
  for (; !slots_[at].text.empty(); at = (at + 1) & mask) {
    if (slots_[at].hash == hash && slots_[at].text == text) {
      field = slots_[at].text;
      return;
    }
  }
  field = text;
  if (kept_ >= kMaxKept) return;
  slots_[at] = {hash, field};
  // Kept at most half full, so a probe always meets a free slot: at 1024 slots the 513th text
  // doubles the table.
  if (++kept_ * 2 > slots_.size()) Grow();
}

void SharedTexts::Grow() {
  std::vector<Slot> old(slots_.size() * 2);
  old.swap(slots_);
  const size_t mask = slots_.size() - 1;
  for (Slot& s : old) {
    if (s.text.empty()) continue;
    size_t at = static_cast<size_t>(s.hash) & mask;
    while (!slots_[at].text.empty()) at = (at + 1) & mask;
    slots_[at] = std::move(s);
  }
}

}  // namespace kq
