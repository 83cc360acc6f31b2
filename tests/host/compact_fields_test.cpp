// The compact storage of the host's records: packed texts and sparse amounts
// keep every value exactly through any order of writes.
#include <gtest/gtest.h>

#include <array>
#include <random>
#include <string>

#include "host/packed_texts.h"
#include "host/sparse_amounts.h"

namespace kq::host {
namespace {

TEST(PackedTexts, EachTextKeepsItsValueWhateverItsNeighboursBecome) {
  PackedTexts<4> texts;
  std::array<std::string, 4> expected;
  const std::string values[] = {"", "N1", "0101", "一个很长的名字，远远超过字符串自带的缓冲区", "x", std::string(300, 'y')};
  std::mt19937 random(7);
  for (int step = 0; step < 2000; ++step) {
    const size_t slot = random() % 4;
    expected[slot] = values[random() % std::size(values)];
    texts.Set(slot, expected[slot]);
    if (step % 100 == 0) texts.Shrink();
    for (size_t i = 0; i < 4; ++i) ASSERT_EQ(texts.Get(i), expected[i]) << "step " << step << " slot " << i;
  }
}

TEST(SparseAmounts, EverySlotKeepsItsValueInAndOutOfTheObject) {
  constexpr int kSlots = SparseAmounts<6>::kSlots;
  SparseAmounts<6> amounts;
  std::array<int64_t, kSlots> expected{};
  const int64_t values[] = {0, 0, 1, -1, 48000000, INT64_MAX, INT64_MIN};
  std::mt19937 random(11);
  for (int step = 0; step < 20000; ++step) {
    // Phases of mostly setting and mostly clearing move the values to the
    // heap and back again.
    const bool filling = (step / 500) % 2 == 0;
    const int slot = static_cast<int>(random() % kSlots);
    const int64_t value = filling ? values[random() % std::size(values)] : (random() % 4 == 0 ? 7 : 0);
    expected[static_cast<size_t>(slot)] = value;
    amounts.Set(slot, Currency::FromRaw(value));
    for (int i = 0; i < kSlots; ++i)
      ASSERT_EQ(amounts.Get(i).raw, expected[static_cast<size_t>(i)]) << "step " << step << " slot " << i;
  }
}

}  // namespace
}  // namespace kq::host
