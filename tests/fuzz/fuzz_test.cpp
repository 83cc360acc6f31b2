// Every fuzz target over its seeds and a few thousand seeded mutations of
// them: nothing crashes, no sanitizer speaks, every target's checks hold
// (among them: a CSV file with issues stores nothing, a refused archive
// leaves nothing). The mutations are the same at every run.
#include <gtest/gtest.h>

#include <chrono>

#include "fuzz/mutator.h"
#include "fuzz/targets.h"

namespace kq::fuzz {

void PrintTo(const Target& target, std::ostream* os) { *os << target.name; }

namespace {

constexpr int kInputs = 3000;
constexpr auto kTimeBound = std::chrono::seconds(60);  // a bound for slow machines, not a speed goal
constexpr size_t kPool = 64;                           // recent inputs mutated further

class FuzzTest : public ::testing::TestWithParam<Target> {};

TEST_P(FuzzTest, SeedsAndMutationsKeepTheChecks) {
  const Target& target = GetParam();
  std::vector<std::string> pool = target.seeds();
  ASSERT_FALSE(pool.empty());
  for (const std::string& seed : pool) ASSERT_EQ(target.run(seed), "") << "seed " << Escaped(seed);

  const size_t seeds = pool.size();
  Mutator mutator(20261224 + std::string_view(target.name).size(), target.tokens, 16 * 1024);
  const auto deadline = std::chrono::steady_clock::now() + kTimeBound;
  int run = 0;
  for (; run < kInputs && std::chrono::steady_clock::now() < deadline; ++run) {
    const std::string input = mutator.Next(pool);
    const std::string problem = target.run(input);
    ASSERT_EQ(problem, "") << "input " << run << ": " << Escaped(input);
    // Keep the seeds and the most recent inputs to mutate from.
    if (pool.size() < seeds + kPool)
      pool.push_back(input);
    else
      pool[seeds + static_cast<size_t>(run) % kPool] = input;
  }
  RecordProperty("inputs", run);
}

INSTANTIATE_TEST_SUITE_P(Targets, FuzzTest, ::testing::ValuesIn(Targets()),
                         [](const ::testing::TestParamInfo<Target>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace kq::fuzz
