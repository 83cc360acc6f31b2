// KeyPositions against a plain list of keys: after any mix of adding and
// deleting entries with repeated, unique and empty keys, each key answers
// exactly the positions that hold it.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "src/records/key_positions.h"

namespace kq {
namespace {

TEST(KeyPositions, AnswersThePositionsOfEachKeyThroughAddsAndDeletes) {
  const std::string keys[] = {"", "N1", "N2", "8EA56F4B-A2CF-4F41-9ACD-F6B0E60D9361", "5D5082AB-A930-4439-BB89"};
  KeyPositions index;
  std::vector<std::string> list;
  std::mt19937 random(5);
  for (int step = 0; step < 3000; ++step) {
    // Phases of mostly adding and mostly deleting empty the list now and then.
    const bool adding = (step / 200) % 2 == 0 ? random() % 4 != 0 : random() % 4 == 0;
    if (adding || list.empty()) {
      list.push_back(keys[random() % std::size(keys)]);
      index.Added(list.back());
    } else {
      const int32_t at = static_cast<int32_t>(random() % list.size());
      list.erase(list.begin() + at);
      index.Deleted(at);
    }
    ASSERT_FALSE(index.Stale());
    bool unkeyed = false;
    for (const std::string& key : list) unkeyed = unkeyed || key.empty();
    ASSERT_EQ(index.HasUnkeyed(), unkeyed) << "step " << step;
    for (const std::string& key : keys) {
      if (key.empty()) continue;
      std::vector<int32_t> expected;
      for (size_t p = 0; p < list.size(); ++p)
        if (list[p] == key) expected.push_back(static_cast<int32_t>(p));
      ASSERT_EQ(index.PositionsOf(key), expected) << "step " << step << " key " << key;
      ASSERT_EQ(index.FirstOf(key), expected.empty() ? -1 : expected.front()) << "step " << step;
    }
  }
}

}  // namespace
}  // namespace kq
