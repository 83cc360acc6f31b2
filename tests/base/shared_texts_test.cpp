// SharedTexts: every field gets its text; equal long texts share one block,
// also after the object that shared them is gone.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "kq/base/shared_texts.h"

namespace kq {
namespace {

TEST(SharedTexts, EqualLongTextsShareOneBlockAndEveryFieldHasItsText) {
  const std::string wyid = "6B382A32-9377-456A-83F1-0FF98F6A4D7C";
  const std::string other = "4D4BA425-1CF9-4774-8D45-0B8D931C0212";
  std::vector<CompactText> rows(6);
  {
    SharedTexts shared;
    // One summary's rows between another's, as a month-by-month read meets them.
    const std::string* texts[] = {&wyid, &other, &wyid, &other, &wyid, &other};
    for (size_t i = 0; i < rows.size(); ++i) shared.Assign(rows[i], *texts[i]);
    CompactText shortOne = "x";
    shared.Assign(shortOne, "201403");
    EXPECT_EQ(shortOne.str(), "201403");
    shared.Assign(shortOne, "");
    EXPECT_TRUE(shortOne.empty());
  }
  for (size_t i = 0; i < rows.size(); ++i) EXPECT_EQ(rows[i].str(), i % 2 ? other : wyid);
  EXPECT_EQ(rows[0].c_str(), rows[2].c_str());
  EXPECT_EQ(rows[0].c_str(), rows[4].c_str());
  EXPECT_EQ(rows[1].c_str(), rows[5].c_str());
  EXPECT_NE(rows[0].c_str(), rows[1].c_str());
}

// Many texts, past every growth of the table and past the number it keeps;
// texts that differ in one byte, in their length or only after eight bytes.
TEST(SharedTexts, ManyTextsEachKeepTheirOwn) {
  auto shared = std::make_unique<SharedTexts>();
  const int count = 70000;
  const auto textOf = [](int i) { return "text of row " + std::to_string(i) + (i % 3 ? "" : std::string(i % 17, 'y')); };
  std::vector<CompactText> first(count), again(count);
  for (int i = 0; i < count; ++i) shared->Assign(first[static_cast<size_t>(i)], textOf(i));
  for (int i = 0; i < count; ++i) shared->Assign(again[static_cast<size_t>(i)], textOf(i));
  shared.reset();
  for (int i = 0; i < count; ++i) {
    ASSERT_EQ(first[static_cast<size_t>(i)].str(), textOf(i));
    ASSERT_EQ(again[static_cast<size_t>(i)].str(), textOf(i));
  }
  EXPECT_EQ(first[10].c_str(), again[10].c_str());  // kept: shared

  SharedTexts near;
  const std::string texts[] = {"abcdefgh", "abcdefgi", "abcdefgh1", "abcdefgh2", "abcdefg", std::string("abcdefg\0", 8)};
  std::vector<CompactText> fields(std::size(texts));
  for (int round = 0; round < 2; ++round)
    for (size_t i = 0; i < std::size(texts); ++i) {
      near.Assign(fields[i], texts[i]);
      EXPECT_EQ(fields[i].str(), texts[i]);
    }
}

}  // namespace
}  // namespace kq
