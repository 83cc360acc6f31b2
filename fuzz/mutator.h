// Seeded mutations for the fuzz tests: deterministic for a seed, so a
// failing input is found again by running the same test.
#pragma once

#include <cstdint>
#include <random>
#include <string>
#include <vector>

namespace kq::fuzz {

class Mutator {
 public:
  Mutator(uint64_t seed, std::vector<std::string> tokens, size_t maxSize)
      : rng_(seed), tokens_(std::move(tokens)), maxSize_(maxSize) {}

  // A new input: one of the pool's, changed by a few random edits (bytes
  // flipped, set, inserted, removed or repeated, format tokens inserted,
  // pieces of another input spliced in), at most maxSize bytes.
  std::string Next(const std::vector<std::string>& pool);

 private:
  size_t Below(size_t n) { return n == 0 ? 0 : std::uniform_int_distribution<size_t>(0, n - 1)(rng_); }
  void Edit(std::string& s, const std::vector<std::string>& pool);

  std::mt19937_64 rng_;
  std::vector<std::string> tokens_;
  size_t maxSize_;
};

}  // namespace kq::fuzz
