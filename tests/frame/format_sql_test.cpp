/*
 * Checks that FormatSQL fills a template's slots from typed arguments, that QuoteSQL turns a text
 * into an SQL literal, and that a slot without a fitting argument raises ConvertError.
 */
#include "src/frame/format_sql.h"

#include <gtest/gtest.h>

#include "kq/errors.h"

namespace kq {
namespace {

TEST(FormatSQLTest, QuotesEveryPlaceholderInAnyCase) {
  EXPECT_EQ(FormatSQL("NSRID = %q", {"O'Brien"}), "NSRID = 'O''Brien'");
  // Two quotes become four, and the enclosing pair makes six.
  EXPECT_EQ(FormatSQL("NSRID = %Q AND XM = %q", {"a", "''"}), "NSRID = 'a' AND XM = ''''''");
  EXPECT_EQ(FormatSQL("XM = %q", {""}), "XM = ''");
  EXPECT_EQ(FormatSQL("XM = %q", {"张三"}), "XM = '张三'");
}

TEST(FormatSQLTest, FillsTheOtherSlotsInArgumentOrder) {
  EXPECT_EQ(FormatSQL("KJYWRID = %d AND SDYF = %q AND T = %s AND YNSE = %f AND R LIKE '5%%'",
                      {int32_t{7}, "202401", "JWRYNDSBHZB", Currency::FromRaw(12350)}),
            "KJYWRID = 7 AND SDYF = '202401' AND T = JWRYNDSBHZB AND YNSE = 1.24 AND R LIKE '5%'");
  // Raw amounts count ten-thousandths: -12350 is -1.235. Halves round away from zero, giving -1.24
  // and 0.13. The last number needs more than 32 bits.
  EXPECT_EQ(FormatSQL("%f,%f,%d", {Currency::FromRaw(-12350), 0.125, int64_t{-9000000000}}), "-1.24,0.13,-9000000000");
}

TEST(FormatSQLTest, RaisesOnABadSlotOrMissingArgument) {
  EXPECT_THROW(FormatSQL("A = %q", {}), ConvertError);
  EXPECT_THROW(FormatSQL("A = %q", {int32_t{1}}), ConvertError);
  EXPECT_THROW(FormatSQL("A = %d", {"1"}), ConvertError);
  EXPECT_THROW(FormatSQL("A = %x", {"1"}), ConvertError);
  EXPECT_THROW(FormatSQL("A = 5%", {}), ConvertError);
}

TEST(QuoteSQLTest, DoublesQuotes) {
  EXPECT_EQ(QuoteSQL("it's"), "'it''s'");
  EXPECT_EQ(QuoteSQL(""), "''");
}

}  // namespace
}  // namespace kq
