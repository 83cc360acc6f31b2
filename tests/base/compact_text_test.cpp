// CompactText: texts up to six bytes inside the word, longer ones in a block;
// either way it behaves as the text.
#include <gtest/gtest.h>

#include <string>
#include <utility>

#include "kq/base/compact_text.h"

namespace kq {
namespace {

TEST(CompactText, HoldsEveryLengthAroundTheInlineLimit) {
  // Empty, inline (up to six bytes) and in a block, with a NUL inside.
  const std::string texts[] = {"", "1", "0101", "201403", "2014031", "外籍人员年度申报",
                               std::string("a\0b", 3), "0123456789ABCDEF-0123456789ABCDEF-0123"};
  for (const std::string& t : texts) {
    SCOPED_TRACE(t);
    const CompactText c(t);
    EXPECT_EQ(c.size(), t.size());
    EXPECT_EQ(c.empty(), t.empty());
    EXPECT_EQ(c.str(), t);
    EXPECT_EQ(std::string(c.c_str()), std::string(t.c_str()));  // NUL-terminated
    EXPECT_TRUE(c == t);
    EXPECT_FALSE(c == t + "x");

    CompactText copy = c;
    EXPECT_EQ(copy.str(), t);
    CompactText moved = std::move(copy);
    EXPECT_EQ(moved.str(), t);
    EXPECT_TRUE(copy.empty());  // NOLINT: a moved-from text is empty
  }
}

TEST(CompactText, AssignmentsReplaceTheText) {
  CompactText c = "short";
  c = "a text longer than six bytes";
  EXPECT_EQ(c.str(), "a text longer than six bytes");
  c = c;  // self-assignment keeps it
  EXPECT_EQ(c.str(), "a text longer than six bytes");
  c = c.view().substr(7);  // from a part of its own text
  EXPECT_EQ(c.str(), "longer than six bytes");
  c = c.view().substr(0, 6);
  EXPECT_EQ(c.str(), "longer");
  c = std::string();
  EXPECT_TRUE(c.empty());
  CompactText other = "another long text";
  c = std::move(other);
  EXPECT_EQ(c.str(), "another long text");
}

TEST(CompactText, ComparesAndJoinsAsText) {
  const CompactText a = "0101", b = "0103", longer = "H-0123456789";
  EXPECT_TRUE(a == std::string("0101"));
  EXPECT_TRUE(std::string("0101") == a);
  EXPECT_TRUE(a < b);
  EXPECT_TRUE(a != b);
  EXPECT_EQ(std::string("x_") + longer, "x_H-0123456789");
  EXPECT_EQ(longer + std::string("_y"), "H-0123456789_y");
}

}  // namespace
}  // namespace kq
