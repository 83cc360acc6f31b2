#include "kq/base/compact_text.h"

#include <cstring>
#include <new>

namespace kq {
namespace {

char* BlockChars(uint64_t word) { return reinterpret_cast<char*>(static_cast<uintptr_t>(word)) + sizeof(uint32_t); }

uint32_t BlockLength(uint64_t word) {
  uint32_t n;
  std::memcpy(&n, reinterpret_cast<const void*>(static_cast<uintptr_t>(word)), sizeof n);
  return n;
}

// A block holding text: its length, its characters and a NUL.
uint64_t NewBlock(std::string_view text) {
  if (text.size() > UINT32_MAX) throw std::bad_alloc();
  const uint32_t n = static_cast<uint32_t>(text.size());
  char* block = static_cast<char*>(::operator new(sizeof n + n + 1));
  std::memcpy(block, &n, sizeof n);
  std::memcpy(block + sizeof n, text.data(), n);
  block[sizeof n + n] = '\0';
  return static_cast<uint64_t>(reinterpret_cast<uintptr_t>(block));
}

}  // namespace

std::string_view CompactText::view() const noexcept {
  if (IsInline()) return {reinterpret_cast<const char*>(&word_) + 1, static_cast<size_t>((word_ & 0xFFu) >> 1)};
  return {BlockChars(word_), BlockLength(word_)};
}

void CompactText::SetInline(std::string_view text) noexcept {
  word_ = 0;
  unsigned char* bytes = reinterpret_cast<unsigned char*>(&word_);
  bytes[0] = static_cast<unsigned char>((text.size() << 1) | 1u);
  if (!text.empty()) std::memcpy(bytes + 1, text.data(), text.size());
}

void CompactText::Set(std::string_view text) {
  if (text.size() <= kInlineMax) SetInline(text);
  else word_ = NewBlock(text);
}

void CompactText::Assign(std::string_view text) {
  // Made before the old storage goes, since text may be a part of it.
  CompactText next(text);
  Free();
  word_ = next.word_;
  next.SetInline({});
}

void CompactText::Free() noexcept {
  if (!IsInline()) ::operator delete(reinterpret_cast<void*>(static_cast<uintptr_t>(word_)));
  SetInline({});
}

}  // namespace kq
