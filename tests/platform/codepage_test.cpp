#include "platform/codepage.h"

#include <gtest/gtest.h>

namespace kq::platform {
namespace {

TEST(CodePageTest, ChineseRoundTripsThroughGbk) {
  const std::string text = "外籍人员年度申报(清算) ABC-123";
  bool lossy = true;
  const std::string gbk = Utf8ToGbk(text, &lossy);
  EXPECT_FALSE(lossy);
  EXPECT_EQ(Utf8ToGbk("张三"), "\xD5\xC5\xC8\xFD");
  EXPECT_EQ(GbkToUtf8(gbk), text);
  EXPECT_TRUE(FitsGbk(text));
}

TEST(CodePageTest, WhatGbkCannotHoldIsMarked) {
  bool lossy = false;
  EXPECT_EQ(Utf8ToGbk("a😀b", &lossy), "a?b");
  EXPECT_TRUE(lossy);
  EXPECT_FALSE(FitsGbk("😀"));
  // A lone lead byte, and a byte pair GBK does not define.
  EXPECT_EQ(GbkToUtf8("a\xD5"), "a\xEF\xBF\xBD");
  EXPECT_EQ(GbkToUtf8("\xFF\xFF"), "\xEF\xBF\xBD\xEF\xBF\xBD");
}

}  // namespace
}  // namespace kq::platform
