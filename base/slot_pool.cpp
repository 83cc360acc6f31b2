#include "kq/base/slot_pool.h"

#include <algorithm>
#include <new>
#include <stdexcept>
#include <thread>

#ifdef KQ_ADDRESS_SANITIZER
#include <sanitizer/asan_interface.h>
#define KQ_POISON(p, n) ASAN_POISON_MEMORY_REGION(p, n)
#define KQ_UNPOISON(p, n) ASAN_UNPOISON_MEMORY_REGION(p, n)
#else
#define KQ_POISON(p, n) static_cast<void>(0)
#define KQ_UNPOISON(p, n) static_cast<void>(0)
#endif

namespace kq {
namespace {

// The first chunk is small (a program that makes a few objects keeps a few
// pages); each next one is as large as all before it, up to kLargestChunk.
constexpr size_t kFirstChunk = size_t{64} << 10;
constexpr size_t kLargestChunk = size_t{16} << 20;
constexpr size_t kChunkAlign = 64;

}  // namespace

// A chunk begins with its link to the one taken before it; its slots follow.
struct alignas(kChunkAlign) SlotPool::Chunk {
  Chunk* older;
  size_t bytes;
};

class SlotPool::Guard {
 public:
  explicit Guard(std::atomic<bool>& locked) : locked_(locked) {
    while (locked_.exchange(true, std::memory_order_acquire)) std::this_thread::yield();
  }
  ~Guard() { locked_.store(false, std::memory_order_release); }
  Guard(const Guard&) = delete;
  Guard& operator=(const Guard&) = delete;

 private:
  std::atomic<bool>& locked_;
};

// slotSize rounded up to hold a free slot's link and to keep the alignment
// of both.
size_t SlotPool::SlotBytes(size_t slotSize, size_t align) {
  if (align == 0 || (align & (align - 1)) != 0 || align > kChunkAlign) throw std::invalid_argument("SlotPool alignment");
  align = std::max(align, alignof(FreeSlot));
  return (std::max(slotSize, sizeof(FreeSlot)) + align - 1) / align * align;
}

SlotPool::SlotPool(size_t slotSize, size_t align) : slotSize_(SlotBytes(slotSize, align)) {}

SlotPool::~SlotPool() {
  while (Chunk* chunk = chunks_) {
    chunks_ = chunk->older;
    KQ_UNPOISON(chunk, chunk->bytes);
    ::operator delete(chunk, std::align_val_t{kChunkAlign});
  }
}

void* SlotPool::Allocate(size_t size) {
  if (size > slotSize_) return ::operator new(size);
  Guard guard(locked_);
  if (FreeSlot* slot = free_) {
    KQ_UNPOISON(slot, slotSize_);
    free_ = slot->next;
    ++inUse_;
    return slot;
  }
  if (static_cast<size_t>(end_ - next_) < slotSize_) AddChunk();
  char* slot = next_;
  next_ += slotSize_;
  KQ_UNPOISON(slot, slotSize_);
  ++inUse_;
  return slot;
}

void SlotPool::Release(void* p, size_t size) noexcept {
  if (!p) return;
  if (size > slotSize_) {
    ::operator delete(p);
    return;
  }
  Guard guard(locked_);
  FreeSlot* slot = static_cast<FreeSlot*>(p);
  slot->next = free_;
  free_ = slot;
  KQ_POISON(slot, slotSize_);
  --inUse_;
}

void SlotPool::AddChunk() {
  const size_t room = std::clamp(chunkBytes_, std::max(kFirstChunk, slotSize_), std::max(kLargestChunk, slotSize_));
  const size_t bytes = sizeof(Chunk) + room;
  Chunk* chunk = new (::operator new(bytes, std::align_val_t{kChunkAlign})) Chunk{chunks_, bytes};
  chunks_ = chunk;
  next_ = reinterpret_cast<char*>(chunk + 1);
  end_ = next_ + room;
  KQ_POISON(next_, room);
  chunkBytes_ += bytes;
}

size_t SlotPool::ChunkBytes() const {
  Guard guard(locked_);
  return chunkBytes_;
}

size_t SlotPool::SlotsInUse() const {
  Guard guard(locked_);
  return inUse_;
}

}  // namespace kq
