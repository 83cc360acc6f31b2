// SparseAmounts: every slot keeps its value exactly whatever the others do,
// through the moves between four and eight bytes a value and between the
// object and the heap, set one at a time or as a whole set (from every
// amount or from those that are not zero).
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <random>

#include "kq/base/sparse_amounts.h"

namespace kq {
namespace {

template <class Amounts>
void WalkEverySlot(unsigned seed) {
  constexpr int kSlots = Amounts::kSlots;
  Amounts amounts;
  std::array<int64_t, kSlots> expected{};
  // Around both limits of four bytes, and the extremes of eight.
  const int64_t values[] = {0,         0,         1,         -1,        48000000,  INT32_MAX,
                            INT32_MIN, int64_t{INT32_MAX} + 1, int64_t{INT32_MIN} - 1, INT64_MAX, INT64_MIN};
  std::mt19937 random(seed);
  for (int step = 0; step < 20000; ++step) {
    // Phases of mostly setting and mostly clearing move the values to the
    // heap and back again; the small values of the clearing phases let the
    // values go back to four bytes.
    const bool filling = (step / 500) % 2 == 0;
    if (step % 97 == 0) {
      // Now and then a whole set at once, of a count that leaves the
      // slots above it zero.
      const int count = static_cast<int>(random() % (kSlots + 1));
      std::array<int64_t, kSlots> set{};
      for (int i = 0; i < count; ++i)
        set[static_cast<size_t>(i)] = random() % 3 == 0 ? values[random() % std::size(values)] : 0;
      if (step % 2 == 0) {
        amounts.Assign(count, [&](int s) { return Currency::FromRaw(set[static_cast<size_t>(s)]); });
      } else {
        // The same set from its amounts that are not zero.
        uint64_t slots = 0;
        std::array<int64_t, kSlots> nonZero{};
        size_t n = 0;
        for (int i = 0; i < count; ++i) {
          if (set[static_cast<size_t>(i)] == 0) continue;
          slots |= uint64_t{1} << i;
          nonZero[n++] = set[static_cast<size_t>(i)];
        }
        amounts.AssignNonZero(slots, nonZero.data());
      }
      expected = set;
      for (int i = 0; i < kSlots; ++i)
        ASSERT_EQ(amounts.Get(i).raw, expected[static_cast<size_t>(i)]) << "step " << step << " slot " << i;
      continue;
    }
    const int slot = static_cast<int>(random() % kSlots);
    const int64_t value = filling ? values[random() % std::size(values)] : (random() % 4 == 0 ? 7 : 0);
    expected[static_cast<size_t>(slot)] = value;
    amounts.Set(slot, Currency::FromRaw(value));
    for (int i = 0; i < kSlots; ++i)
      ASSERT_EQ(amounts.Get(i).raw, expected[static_cast<size_t>(i)]) << "step " << step << " slot " << i;
  }
}

TEST(SparseAmounts, EverySlotKeepsItsValueInAndOutOfTheObject) {
  WalkEverySlot<SparseAmounts<16>>(11);
  WalkEverySlot<SparseAmounts<64>>(13);
}

TEST(SparseAmounts, AWideValueSetBackToZeroLeavesTheOthersExact) {
  SparseAmounts<16> amounts;
  amounts.Set(3, Currency::FromRaw(5));
  amounts.Set(9, Currency::FromRaw(int64_t{1} << 40));
  amounts.Set(1, Currency::FromRaw(-7));
  amounts.Set(9, Currency{});
  EXPECT_EQ(amounts.Get(1).raw, -7);
  EXPECT_EQ(amounts.Get(3).raw, 5);
  EXPECT_EQ(amounts.Get(9).raw, 0);
  amounts.Set(9, Currency::FromRaw(INT64_MIN));
  EXPECT_EQ(amounts.Get(9).raw, INT64_MIN);
  EXPECT_EQ(amounts.Get(3).raw, 5);
}

}  // namespace
}  // namespace kq
