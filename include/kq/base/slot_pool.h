// SlotPool: memory for a kind of object made by the hundred thousand (a
// settlement's detail rows, the year's return items), in fixed-size slots.
//
// Slots are cut from chunks, each as large as all before it (up to a limit),
// and a released slot goes on a free list for the next object of the kind:
// taking and giving back a slot costs a few instructions instead of the
// general heap's search, split and merge, and the records of one load lie
// close together. Chunks stay with the pool: a second load reuses the slots
// of the first, so memory does not grow across loads. Any thread may take
// and give back slots.
//
// A class uses a pool through its own operator new and delete (see
// KQ_SLOT_POOLED). A request larger than the slot (a derived class) goes to
// the general heap. In a build with AddressSanitizer the pooled classes use
// the general heap, so that it keeps finding leaks and uses after release of
// their objects; a pool itself still works there, its free slots poisoned.
#pragma once

#include <atomic>
#include <cstddef>

#pragma GCC visibility push(default)

namespace kq {

class SlotPool {
 public:
  // Slots of slotSize bytes, each aligned to align (a power of two, at most
  // 64); both at least a pointer's, which a free slot holds.
  SlotPool(size_t slotSize, size_t align);
  // Gives the chunks back: only once no slot is in use.
  ~SlotPool();
  SlotPool(const SlotPool&) = delete;
  SlotPool& operator=(const SlotPool&) = delete;

  // A slot of at least size bytes; throws std::bad_alloc when there is no
  // memory. A size above the slot's is the general heap's.
  void* Allocate(size_t size);
  // Gives back p, taken by Allocate(size) with the same size; null is no slot.
  void Release(void* p, size_t size) noexcept;

  size_t SlotSize() const { return slotSize_; }
  // The bytes of all chunks taken so far, and the slots now handed out.
  size_t ChunkBytes() const;
  size_t SlotsInUse() const;

 private:
  struct FreeSlot {
    FreeSlot* next;
  };
  struct Chunk;
  // The lock is held for a few instructions, so a thread that finds it taken
  // yields until it is free.
  class Guard;
  static size_t SlotBytes(size_t slotSize, size_t align);
  void AddChunk();

  const size_t slotSize_;
  mutable std::atomic<bool> locked_{false};
  FreeSlot* free_ = nullptr;  // released slots, the last released first
  char* next_ = nullptr;      // the part of the newest chunk never handed out
  char* end_ = nullptr;
  Chunk* chunks_ = nullptr;  // the newest first
  size_t chunkBytes_ = 0;
  size_t inUse_ = 0;
};

// The pool of T's objects, made on first use and never destroyed (objects
// may be released during static destruction).
template <class T>
SlotPool& PoolOf() {
  static SlotPool* const pool = new SlotPool(sizeof(T), alignof(T));
  return *pool;
}

#if defined(__SANITIZE_ADDRESS__)
#define KQ_ADDRESS_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define KQ_ADDRESS_SANITIZER 1
#endif
#endif

// A pooled class's operator new and delete (the general heap's under
// AddressSanitizer).
template <class T>
void* PooledNew(size_t size) {
#ifdef KQ_ADDRESS_SANITIZER
  return ::operator new(size);
#else
  return PoolOf<T>().Allocate(size);
#endif
}
template <class T>
void PooledDelete(void* p, size_t size) noexcept {
#ifdef KQ_ADDRESS_SANITIZER
  static_cast<void>(size);
  ::operator delete(p);
#else
  PoolOf<T>().Release(p, size);
#endif
}

}  // namespace kq

#pragma GCC visibility pop

// Inside a class: its objects take slots of PoolOf<Class>(). Put
// KQ_SLOT_POOL_OPERATORS(Class) into the class's source file.
#define KQ_SLOT_POOLED                        \
  static void* operator new(std::size_t size); \
  static void operator delete(void* p, std::size_t size) noexcept;

#define KQ_SLOT_POOL_OPERATORS(Class)                                                         \
  void* Class::operator new(std::size_t size) { return ::kq::PooledNew<Class>(size); } \
  void Class::operator delete(void* p, std::size_t size) noexcept { ::kq::PooledDelete<Class>(p, size); }
