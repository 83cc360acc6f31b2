// SlotPool: every slot handed out is its own (aligned, not overlapping any
// other in use), a released slot is handed out again before the pool grows,
// sizes above the slot go to the general heap, and threads taking and giving
// back slots at once never share one.
#include "kq/base/slot_pool.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <latch>
#include <stdexcept>
#include <thread>
#include <utility>
#include <vector>

namespace kq {
namespace {

// Fills a slot with a pattern of its owner and checks it back.
void Mark(void* slot, size_t size, uint32_t owner) {
  auto* words = static_cast<uint32_t*>(slot);
  for (size_t i = 0; i < size / sizeof(uint32_t); ++i) words[i] = owner;
}
bool HasMark(const void* slot, size_t size, uint32_t owner) {
  const auto* words = static_cast<const uint32_t*>(slot);
  for (size_t i = 0; i < size / sizeof(uint32_t); ++i)
    if (words[i] != owner) return false;
  return true;
}

TEST(SlotPool, SlotsAreAlignedAndEachItsOwn) {
  const struct {
    size_t size, align, slot;
  } cases[] = {{200, 8, 200}, {144, 8, 144}, {1, 1, 8}, {36, 4, 40}, {20, 16, 32}, {100, 64, 128}};
  for (const auto& c : cases) {
    SlotPool pool(c.size, c.align);
    ASSERT_EQ(pool.SlotSize(), c.slot) << c.size << "/" << c.align;
    // Enough slots for several chunks.
    std::vector<void*> slots;
    for (uint32_t i = 0; i < 20000; ++i) {
      void* slot = pool.Allocate(c.size);
      ASSERT_EQ(reinterpret_cast<uintptr_t>(slot) % c.align, 0u);
      Mark(slot, c.size, i);
      slots.push_back(slot);
    }
    EXPECT_EQ(pool.SlotsInUse(), slots.size());
    for (uint32_t i = 0; i < slots.size(); ++i) ASSERT_TRUE(HasMark(slots[i], c.size, i)) << "slot " << i;
    for (void* slot : slots) pool.Release(slot, c.size);
    EXPECT_EQ(pool.SlotsInUse(), 0u);
  }
}

TEST(SlotPool, RepeatedLoadsReuseTheSlotsOfTheFirst) {
  SlotPool pool(200, 8);
  std::vector<void*> slots;
  size_t afterFirst = 0;
  for (int load = 0; load < 4; ++load) {
    for (int i = 0; i < 30000; ++i) slots.push_back(pool.Allocate(200));
    if (load == 0) afterFirst = pool.ChunkBytes();
    EXPECT_EQ(pool.ChunkBytes(), afterFirst) << "load " << load;
    // Half released in the order made, half in the other order.
    for (size_t i = 0; i < slots.size() / 2; ++i) pool.Release(slots[i], 200);
    for (size_t i = slots.size(); i-- > slots.size() / 2;) pool.Release(slots[i], 200);
    slots.clear();
  }
  // The chunks grow with the pool: at most twice what the slots took.
  EXPECT_GE(afterFirst, size_t{30000} * 200);
  EXPECT_LE(afterFirst, size_t{2} * 30000 * 200 + (size_t{64} << 10));
}

TEST(SlotPool, ASizeAboveTheSlotIsTheHeaps) {
  SlotPool pool(40, 8);
  void* large = pool.Allocate(41);
  Mark(large, 40, 7);
  EXPECT_EQ(pool.SlotsInUse(), 0u);
  EXPECT_EQ(pool.ChunkBytes(), 0u);
  void* slot = pool.Allocate(40);
  EXPECT_EQ(pool.SlotsInUse(), 1u);
  EXPECT_TRUE(HasMark(large, 40, 7));
  pool.Release(large, 41);
  pool.Release(slot, 40);
  pool.Release(nullptr, 40);
  EXPECT_EQ(pool.SlotsInUse(), 0u);
}

TEST(SlotPool, RefusesAnAlignmentItCannotKeep) {
  for (size_t align : {size_t{0}, size_t{3}, size_t{24}, size_t{128}})
    EXPECT_THROW(SlotPool(64, align), std::invalid_argument) << align;
}

TEST(SlotPool, ThreadsNeverShareASlot) {
  SlotPool pool(48, 8);
  constexpr uint32_t kThreads = 4;
  constexpr uint32_t kRounds = 100;
  constexpr uint32_t kPerRound = 500;
  using Held = std::vector<std::pair<void*, uint32_t>>;  // a slot and its mark
  std::vector<Held> held(kThreads);
  std::vector<int> faults(kThreads, 0);
  std::latch start(kThreads);
  std::vector<std::thread> threads;
  for (uint32_t t = 0; t < kThreads; ++t) {
    threads.emplace_back([&, t] {
      start.arrive_and_wait();
      Held& mine = held[t];
      for (uint32_t round = 0; round < kRounds; ++round) {
        for (uint32_t i = 0; i < kPerRound; ++i) {
          const uint32_t mark = t << 24 | round << 12 | i;
          void* slot = pool.Allocate(48);
          Mark(slot, 48, mark);
          mine.emplace_back(slot, mark);
        }
        // Every slot still held keeps its mark; every other one goes back.
        Held kept;
        for (size_t i = 0; i < mine.size(); ++i) {
          if (!HasMark(mine[i].first, 48, mine[i].second)) ++faults[t];
          if (i % 2 == 0) pool.Release(mine[i].first, 48);
          else kept.push_back(mine[i]);
        }
        mine = std::move(kept);
      }
    });
  }
  for (auto& thread : threads) thread.join();
  size_t inUse = 0;
  for (uint32_t t = 0; t < kThreads; ++t) {
    EXPECT_EQ(faults[t], 0) << "thread " << t;
    for (const auto& [slot, mark] : held[t]) EXPECT_TRUE(HasMark(slot, 48, mark));
    inUse += held[t].size();
  }
  EXPECT_EQ(pool.SlotsInUse(), inUse);
  // Given back on other threads than those that took them, all at once.
  threads.clear();
  for (uint32_t t = 0; t < kThreads; ++t)
    threads.emplace_back([&, t] {
      for (const auto& [slot, mark] : held[(t + 1) % kThreads]) pool.Release(slot, 48);
    });
  for (auto& thread : threads) thread.join();
  EXPECT_EQ(pool.SlotsInUse(), 0u);
}

#ifdef KQ_ADDRESS_SANITIZER
TEST(SlotPoolDeathTest, AReleasedSlotIsPoisoned) {
  SlotPool pool(64, 8);
  void* slot = pool.Allocate(64);
  pool.Release(slot, 64);
  EXPECT_DEATH(static_cast<volatile char*>(slot)[16] = 1, "use-after-poison");
}
#endif

}  // namespace
}  // namespace kq
