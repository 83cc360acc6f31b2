#include "kq/base/format_sql.h"

#include <gtest/gtest.h>

#include "kq/errors.h"

namespace kq {
namespace {

TEST(FormatSQLTest, QuotesEveryPlaceholderInAnyCase) {
  EXPECT_EQ(FormatSQL("NSRID = %q", {"O'Brien"}), "NSRID = 'O''Brien'");
  EXPECT_EQ(FormatSQL("NSRID = %Q AND XM = %q", {"a", "''"}), "NSRID = 'a' AND XM = ''''''");
  EXPECT_EQ(FormatSQL("XM = %q", {""}), "XM = ''");
  EXPECT_EQ(FormatSQL("XM = %q", {"张三"}), "XM = '张三'");
}

TEST(FormatSQLTest, FillsTheOtherSlotsInArgumentOrder) {
  EXPECT_EQ(FormatSQL("KJYWRID = %d AND SDYF = %q AND T = %s AND YNSE = %f AND R LIKE '5%%'",
                      {int32_t{7}, "202401", "JWRYNDSBHZB", Currency::FromRaw(12350)}),
            "KJYWRID = 7 AND SDYF = '202401' AND T = JWRYNDSBHZB AND YNSE = 1.24 AND R LIKE '5%'");
  EXPECT_EQ(FormatSQL("%f,%f,%d", {Currency::FromRaw(-12350), 0.125, int64_t{-9000000000}}), "-1.24,0.13,-9000000000");
}

TEST(FormatSQLTest, AmountsHaveExactlyTwoDecimals) {
  const struct {
    int64_t raw;
    const char* text;
  } cases[] = {
      {0, "0.00"},          {155000, "15.50"},   {-49, "0.00"},  // a negative that rounds to zero has no sign
      {50, "0.01"},         {-50, "-0.01"},      {99995000, "9999.50"},
      {99999950, "10000.00"}, {INT64_MAX, "922337203685477.58"},
  };
  for (const auto& c : cases) EXPECT_EQ(FormatSQL("%f", {Currency::FromRaw(c.raw)}), c.text) << c.raw;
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
