#include "kq/base/compact_text.h"

#include <atomic>
#include <cstddef>
#include <cstring>
#include <new>

namespace kq {
namespace {

// A block: holders, length, characters, NUL (as view() reads it).
struct BlockHead {
  std::atomic<uint32_t> holders;
  uint32_t size;
};
static_assert(sizeof(BlockHead) == 8 && offsetof(BlockHead, size) == 4);

BlockHead* Head(uint64_t word) { return reinterpret_cast<BlockHead*>(static_cast<uintptr_t>(word)); }
const char* Chars(uint64_t word) { return reinterpret_cast<const char*>(Head(word) + 1); }

uint64_t NewBlock(std::string_view text) {
  if (text.size() > UINT32_MAX) throw std::bad_alloc();
  void* memory = ::operator new(sizeof(BlockHead) + text.size() + 1);
  BlockHead* head = new (memory) BlockHead{{1}, static_cast<uint32_t>(text.size())};
  char* chars = reinterpret_cast<char*>(head + 1);
  std::memcpy(chars, text.data(), text.size());
  chars[text.size()] = '\0';
  return static_cast<uint64_t>(reinterpret_cast<uintptr_t>(head));
}

void Retain(uint64_t word) { Head(word)->holders.fetch_add(1, std::memory_order_relaxed); }

void Release(uint64_t word) {
  BlockHead* head = Head(word);
  if (head->holders.fetch_sub(1, std::memory_order_acq_rel) != 1) return;
  head->~BlockHead();
  ::operator delete(head);
}

// The last long text made on this thread, held, so that the same text made
// again shares its block.
struct LastBlock {
  uint64_t word = 0;
  ~LastBlock() {
    if (word) Release(word);
  }
  void Keep(uint64_t w) {
    Retain(w);
    if (word) Release(word);
    word = w;
  }
};
thread_local LastBlock lastBlock;

}  // namespace

void CompactText::SetInline(std::string_view text) noexcept { word_ = InlineWord(text); }

void CompactText::Set(std::string_view text) {
  if (text.size() <= kInlineMax) return SetInline(text);
  const uint64_t last = lastBlock.word;
  if (last && std::string_view(Chars(last), Head(last)->size) == text) {
    Retain(last);
    word_ = last;
    return;
  }
  word_ = NewBlock(text);
  lastBlock.Keep(word_);
}

void CompactText::Assign(std::string_view text) {
  // Made before the old storage goes, since text may be a part of it.
  CompactText next(text);
  Free();
  word_ = next.word_;
  next.SetInline({});
}

void CompactText::RetainBlock() noexcept { Retain(word_); }

void CompactText::ReleaseBlock() noexcept { Release(word_); }

}  // namespace kq
