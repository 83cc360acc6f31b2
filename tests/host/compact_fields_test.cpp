// The compact storage of the host's records: packed texts keep every value
// exactly through any order of writes.
#include <gtest/gtest.h>

#include <array>
#include <random>
#include <string>

#include "host/packed_texts.h"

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

}  // namespace
}  // namespace kq::host
