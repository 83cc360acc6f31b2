#include "platform/codepage.h"

#include <gtest/gtest.h>
#include <iconv.h>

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

// Every pair of bytes from a lead byte of 0x80 on decodes as iconv decodes
// the pair alone; a pair it refuses gives U+FFFD and its second byte is
// read again (0x80 is a character of its own in glibc's GBK).
TEST(CodePageTest, EveryGbkPairDecodesAsIconvDecodesIt) {
  iconv_t cd = iconv_open("UTF-8", "GBK");
  ASSERT_NE(cd, reinterpret_cast<iconv_t>(-1));
  for (int lead = 0x80; lead <= 0xFF; ++lead) {
    for (int trail = 0; trail <= 0xFF; ++trail) {
      char in[2] = {static_cast<char>(lead), static_cast<char>(trail)};
      char out[16];
      char* src = in;
      char* dst = out;
      size_t left = 2, room = sizeof out;
      iconv(cd, nullptr, nullptr, nullptr, nullptr);
      const bool whole = iconv(cd, &src, &left, &dst, &room) != static_cast<size_t>(-1) && left == 0;
      const std::string pair(in, 2);
      const std::string expected = whole ? std::string(out, static_cast<size_t>(dst - out))
                                         : "\xEF\xBF\xBD" + GbkToUtf8(pair.substr(1));
      ASSERT_EQ(GbkToUtf8(pair), expected) << lead << " " << trail;
    }
  }
  iconv_close(cd);
  EXPECT_EQ(GbkToUtf8("\x80" "A\xCD\xF5"), "\xE2\x82\xAC" "A\xE7\x8E\x8B");  // €A王
}

}  // namespace
}  // namespace kq::platform
