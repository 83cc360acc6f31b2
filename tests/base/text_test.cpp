// Names, codes and patterns match without regard to the case of ASCII
// letters; other bytes, UTF-8 among them, compare as they are.
#include "kq/base/text.h"

#include <gtest/gtest.h>

namespace kq {
namespace {

TEST(TextTest, OnlyAsciiLettersFold) {
  EXPECT_EQ(AsciiUpper("sre_jn 12 张三 zz"), "SRE_JN 12 张三 ZZ");
  // The bytes around the letters ('@', '[', '`', '{') stay.
  EXPECT_EQ(AsciiUpper("@[`{"), "@[`{");
  struct Case {
    const char* a;
    const char* b;
    int order;  // of a against b
  };
  const Case cases[] = {
      {"Sre", "SRE", 0},   {"sre_jn", "SRE_JN", 0}, {"张三", "张三", 0}, {"", "", 0},
      {"abc", "ABD", -1},  {"ABD", "abc", 1},       {"ab", "ABC", -1},  {"z", "\xE5", -1},
      {"SRE", "SRE_", -1},
      // Letters fold to upper case, so '_' (0x5F) sorts after every letter.
      {"_", "a", 1},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(CompareText(c.a, c.b), c.order) << c.a << " " << c.b;
    EXPECT_EQ(SameText(c.a, c.b), c.order == 0) << c.a << " " << c.b;
  }
}

TEST(TextTest, AWordAtAPosition) {
  EXPECT_TRUE(SameTextAt("yyyy年MM月", 0, "YYYY"));
  EXPECT_TRUE(SameTextAt("yyyy年MM月", 7, "mm"));
  EXPECT_FALSE(SameTextAt("yyyy年MM月", 7, "mm月x"));
  EXPECT_FALSE(SameTextAt("yy", 1, "yy"));
  EXPECT_FALSE(SameTextAt("yy", 3, ""));
  EXPECT_TRUE(SameTextAt("yy", 2, ""));
}

}  // namespace
}  // namespace kq
