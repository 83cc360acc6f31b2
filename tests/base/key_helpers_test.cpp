// The two helpers of the key indexes: the text hash and the exact-class cast.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "kq/base/exact_cast.h"
#include "kq/base/text_hash.h"

namespace kq {
namespace {

// Texts that differ in one byte, in their length or only past a word's end
// hash apart; the same text hashes alike wherever it is held.
TEST(TextHash, TextsThatDifferInOneByteOrTheirLengthHashApart) {
  std::set<uint64_t> hashes;
  size_t texts = 0;
  for (size_t length = 0; length <= 40; ++length) {
    const std::string base(length, 'a');
    hashes.insert(TextHash(base));
    ++texts;
    for (size_t at = 0; at < length; ++at) {
      std::string changed = base;
      changed[at] = 'b';
      hashes.insert(TextHash(changed));
      ++texts;
    }
  }
  EXPECT_EQ(hashes.size(), texts);
  const std::string key = "B000000_0101_20130101_20130131";
  const std::string padded = "x" + key + "y";
  EXPECT_EQ(TextHash(key), TextHash(std::string_view(padded).substr(1, key.size())));
  EXPECT_NE(TextHash(std::string_view("a\0", 2)), TextHash("a"));
}

struct Base {
  virtual ~Base() = default;
};
struct Exact : Base {};
struct Further : Exact {};
struct Other : Base {};

// The exact class is cast by its type; a class derived from it, or another,
// is asked as dynamic_cast would be.
TEST(ExactCast, AnswersAsDynamicCast) {
  Exact exact;
  Further further;
  Other other;
  Base* none = nullptr;
  EXPECT_EQ(ExactCast<Exact>(static_cast<Base*>(&exact)), &exact);
  EXPECT_EQ(ExactCast<Exact>(static_cast<Base*>(&further)), static_cast<Exact*>(&further));
  EXPECT_EQ(ExactCast<Exact>(static_cast<Base*>(&other)), nullptr);
  EXPECT_EQ(ExactCast<const Exact>(static_cast<const Base*>(&exact)), &exact);
  EXPECT_EQ(ExactCast<Exact>(none), nullptr);
}

}  // namespace
}  // namespace kq
