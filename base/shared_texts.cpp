#include "kq/base/shared_texts.h"

#include <cstring>
#include <utility>

namespace kq {
namespace {

// A quick hash of a text, eight bytes at a time; the last piece is the
// text's last eight bytes (or two overlapping pieces of four), read once more
// where they overlap the piece before.
uint64_t HashOf(std::string_view text) {
  constexpr uint64_t kMul = 0x9E3779B97F4A7C15ull;
  const auto mix = [](uint64_t h, uint64_t w) {
    h = (h ^ w) * kMul;
    return h ^ (h >> 29);
  };
  const char* p = text.data();
  const size_t n = text.size();
  uint64_t h = n * kMul;
  if (n < 8) {
    uint32_t head = 0, tail = 0;
    if (n >= 4) {
      std::memcpy(&head, p, 4);
      std::memcpy(&tail, p + n - 4, 4);
    } else {
      for (size_t i = 0; i < n; ++i) head |= uint32_t{static_cast<unsigned char>(p[i])} << (8 * i);
    }
    return mix(h, head | (uint64_t{tail} << 32));
  }
  uint64_t w;
  for (size_t i = 0; i + 8 < n; i += 8) {
    std::memcpy(&w, p + i, 8);
    h = mix(h, w);
  }
  std::memcpy(&w, p + n - 8, 8);
  return mix(h, w);
}

}  // namespace

void SharedTexts::AssignLong(CompactText& field, std::string_view text) {
  if (slots_.empty()) slots_.resize(1024);
  const uint64_t hash = HashOf(text);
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
