// CompactText: texts up to six bytes inside the word, longer ones in a block;
// either way it behaves as the text.
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <utility>
#include <vector>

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

  // Short over short, written in place: every pair of lengths, and a part
  // of its own text.
  const std::string shorts[] = {"", "1", "ab", "201", std::string("a\0b", 3), "0101", "20140", "201403"};
  for (const std::string& from : shorts) {
    for (const std::string& to : shorts) {
      CompactText s(from);
      s = std::string_view(to);
      EXPECT_EQ(s.str(), to) << from;
      EXPECT_EQ(std::string(s.c_str()), std::string(to.c_str())) << from;  // NUL-terminated
    }
  }
  CompactText month = "201403";
  month = month.view().substr(2);
  EXPECT_EQ(month.str(), "1403");
}

// Long texts share their blocks (copies, and a text made again right after);
// each holder keeps the text whatever happens to the others.
TEST(CompactText, SharedBlocksOutliveEveryOtherHolder) {
  const std::string wyid = "1F0C2A7E-5B3D-4C9A-8E21-0A6B7C8D9E0F";
  std::vector<CompactText> rows;
  for (int i = 0; i < 13; ++i) rows.emplace_back(wyid);
  CompactText copy = rows[0];
  rows.erase(rows.begin(), rows.begin() + 12);
  CompactText other = "another text of some length";  // the next one made
  rows[0] = "and a third one of some length";
  EXPECT_EQ(copy.str(), wyid);
  EXPECT_EQ(CompactText(wyid).str(), wyid);
  EXPECT_EQ(other.str(), "another text of some length");
  EXPECT_EQ(rows[0].str(), "and a third one of some length");

  // Made, copied and dropped on several threads at once.
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t)
    threads.emplace_back([&copy, t] {
      for (int i = 0; i < 1000; ++i) {
        CompactText mine = copy;
        CompactText made(std::string("thread text ") + std::to_string(t));
        EXPECT_EQ(mine.view(), "1F0C2A7E-5B3D-4C9A-8E21-0A6B7C8D9E0F");
        EXPECT_EQ(made.str(), "thread text " + std::to_string(t));
      }
    });
  for (std::thread& t : threads) t.join();
  EXPECT_EQ(copy.str(), wyid);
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
