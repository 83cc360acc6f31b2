// Checks that a class's objects take the slots of its pool (the general
// heap's under AddressSanitizer), give them back when released, and that a
// second batch of the same count takes no new chunk.
#pragma once

#include <gtest/gtest.h>

#include <vector>

#include "kq/base/slot_pool.h"

namespace kq::test {

// make() returns a new object of T held by a Ref (its only holder).
template <class T, class Make>
void ExpectPooled(Make make) {
  SlotPool& pool = PoolOf<T>();
  const size_t before = pool.SlotsInUse();
  constexpr size_t kBatch = 3000;
  size_t chunks = 0;
  for (int batch = 0; batch < 2; ++batch) {
    std::vector<decltype(make())> made;
    for (size_t i = 0; i < kBatch; ++i) made.push_back(make());
#ifdef KQ_ADDRESS_SANITIZER
    EXPECT_EQ(pool.SlotsInUse(), before);
#else
    EXPECT_EQ(pool.SlotsInUse(), before + kBatch);
#endif
    if (batch == 0) chunks = pool.ChunkBytes();
    EXPECT_EQ(pool.ChunkBytes(), chunks) << "batch " << batch;
    made.clear();
    EXPECT_EQ(pool.SlotsInUse(), before);
  }
}

}  // namespace kq::test
