// The name table: names GBK cannot hold stand as placeholders while the
// text passes through GBK, any number of them in one block.
#include <gtest/gtest.h>

#include "src/declare/name_table.h"

namespace kq::test {
namespace {

TEST(NameTable, ProtectsNamesGbkCannotHoldAndThoseHoldingAQuestionMark) {
  NameTable names;
  EXPECT_EQ(names.ProtectName("王明"), "王明");
  EXPECT_EQ(names.ProtectName("Alice"), "Alice");
  EXPECT_EQ(names.ProtectName("김민준"), "[xm0]");
  EXPECT_EQ(names.ProtectName("Who?"), "[xm1]");
  EXPECT_EQ(names.ProtectName("𠀀"), "[xm2]");
  const std::string text = "<a>[xm0]</a><b>王明 ü é ©</b><c>[xm1][xm2]</c><d>[xm3][xm01]</d>";
  EXPECT_EQ(ThroughAnsi(text, names), "<a>김민준</a><b>王明 ü é ?</b><c>Who?𠀀</c><d>[xm3][xm01]</d>");
  names.Clear();
  EXPECT_EQ(names.Count(), 0);
  EXPECT_EQ(names.RestoreNames("[xm0]"), "[xm0]");
}

TEST(NameTable, AnyNumberOfNamesInOneBlockComeBack) {
  NameTable names;
  std::string text, expected;
  for (int i = 0; i < 250; ++i) {
    const std::string name = "한" + std::to_string(i) + "?";
    text += "<n>" + names.ProtectName(name) + "</n>";
    expected += "<n>" + name + "</n>";
  }
  EXPECT_EQ(names.Count(), 250);
  EXPECT_EQ(names.RestoreNames(text), expected);  // [xm1] and [xm10]..[xm199] apart
}

}  // namespace
}  // namespace kq::test
