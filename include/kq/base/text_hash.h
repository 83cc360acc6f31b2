// A fast hash of a text for the in-memory key indexes: eight bytes at a time,
// each folded in by a 64x64->128 multiply. Not stable across builds; never
// stored.
#pragma once

#include <cstdint>
#include <cstring>
#include <string_view>

namespace kq {

namespace text_hash_detail {

inline uint64_t Fold(uint64_t a, uint64_t b) {
  const unsigned __int128 p = static_cast<unsigned __int128>(a) * b;
  return static_cast<uint64_t>(p) ^ static_cast<uint64_t>(p >> 64);
}

inline uint64_t Load8(const char* p) {
  uint64_t w;
  std::memcpy(&w, p, sizeof w);
  return w;
}

}  // namespace text_hash_detail

inline uint64_t TextHash(std::string_view text) {
  using text_hash_detail::Fold;
  using text_hash_detail::Load8;
  constexpr uint64_t kSeed = 0x243F6A8885A308D3ull, kWord = 0x9E3779B97F4A7C15ull, kLast = 0xC2B2AE3D27D4EB4Full;
  const char* p = text.data();
  size_t n = text.size();
  // The length goes in through a fold of its own, so that it cannot cancel
  // a difference in the first word.
  uint64_t h = Fold(kSeed ^ n, kLast);
  for (; n > 8; p += 8, n -= 8) h = Fold(h ^ Load8(p), kWord);
  // The last one to eight bytes: a whole word that ends at the text's end
  // when the text has one, else the bytes put together.
  uint64_t last = 0;
  if (text.size() >= 8) {
    last = Load8(text.data() + text.size() - 8);
  } else {
    for (size_t i = 0; i < n; ++i) last |= static_cast<uint64_t>(static_cast<unsigned char>(p[i])) << (8 * i);
  }
  return Fold(h ^ last, kLast) ^ h;
}

}  // namespace kq
