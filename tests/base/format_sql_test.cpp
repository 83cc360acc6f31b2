/*
 * Builds SQL texts from templates and compares them with the exact expected string. Slots take
 * their arguments from left to right, each slot checks the type of its argument, and a mismatch, a
 * missing argument or a malformed slot raises ConvertError. A template can be given as text on
 * each call or read once into a SqlTemplate and used repeatedly; one table of cases runs through
 * both forms, so they must agree in results and in errors.
 */
#include "kq/base/format_sql.h"

#include <gtest/gtest.h>

#include <vector>

#include "kq/errors.h"

namespace kq {
namespace {

TEST(FormatSQLTest, QuotesEveryPlaceholderInAnyCase) {
  EXPECT_EQ(FormatSQL("NSRID = %q", {"O'Brien"}), "NSRID = 'O''Brien'");
  // The second argument is two quotes: each is doubled, which makes four, and the enclosing pair
  // brings the result to six.
  EXPECT_EQ(FormatSQL("NSRID = %Q AND XM = %q", {"a", "''"}), "NSRID = 'a' AND XM = ''''''");
  EXPECT_EQ(FormatSQL("XM = %q", {""}), "XM = ''");
  EXPECT_EQ(FormatSQL("XM = %q", {"张三"}), "XM = '张三'");
  // %s inserts its argument as it is, so the quote in "it's" is neither doubled nor enclosed,
  // unlike the two %q slots before it.
  EXPECT_EQ(FormatSQL("%q|%q|%s", {"'a'", "a''b", "it's"}), "'''a'''|'a''''b'|it's");
}

TEST(FormatSQLTest, FillsTheOtherSlotsInArgumentOrder) {
  EXPECT_EQ(FormatSQL("KJYWRID = %d AND SDYF = %q AND T = %s AND YNSE = %f AND R LIKE '5%%'",
                      {int32_t{7}, "202401", "JWRYNDSBHZB", Currency::FromRaw(12350)}),
            "KJYWRID = 7 AND SDYF = '202401' AND T = JWRYNDSBHZB AND YNSE = 1.24 AND R LIKE '5%'");
  // The raw value counts ten-thousandths: -12350 is -1.2350. Ties round away from zero, giving
  // -1.24, and 0.125, which a double holds exactly, becomes 0.13 rather than the even 0.12.
  EXPECT_EQ(FormatSQL("%f,%f,%d", {Currency::FromRaw(-12350), 0.125, int64_t{-9000000000}}), "-1.24,0.13,-9000000000");
}

TEST(FormatSQLTest, AmountsHaveExactlyTwoDecimals) {
  const struct {
    int64_t raw;
    const char* text;
  } cases[] = {
      {0, "0.00"},          {155000, "15.50"},   {-49, "0.00"},  // a negative that rounds to zero has no sign
      {50, "0.01"},         {-50, "-0.01"},      {99995000, "9999.50"},
      {99999950, "10000.00"}, {INT64_MAX, "922337203685477.58"}, {INT64_MIN, "-922337203685477.58"},
      // every count of whole digits, odd and even
      {90000, "9.00"},      {990000, "99.00"},   {1000000, "100.00"}, {12345600, "1234.56"},
      {-123456789012, "-12345678.90"}, {1000000000000, "100000000.00"},
  };
  // INT64_MIN has no positive counterpart in int64_t, so its row covers a magnitude that plain
  // negation could not produce.
  for (const auto& c : cases) EXPECT_EQ(FormatSQL("%f", {Currency::FromRaw(c.raw)}), c.text) << c.raw;
}

TEST(FormatSQLTest, RaisesOnABadSlotOrMissingArgument) {
  EXPECT_THROW(FormatSQL("A = %q", {}), ConvertError);
  EXPECT_THROW(FormatSQL("A = %q", {int32_t{1}}), ConvertError);
  EXPECT_THROW(FormatSQL("A = %d", {"1"}), ConvertError);
  EXPECT_THROW(FormatSQL("A = %x", {"1"}), ConvertError);
  EXPECT_THROW(FormatSQL("A = 5%", {}), ConvertError);
}

// A template read once formats as FormatSQL does, and raises at the first
// slot that fails, whichever form runs.
TEST(FormatSQLTest, ATemplateReadOnceFormatsAndRaisesAsFormatSQLDoes) {
  const struct {
    const char* tmpl;
    // The mark of a quoted argument, matched in either case, so ":P" works for ":p". With another
    // mark set, %q is an unknown slot.
    const char* placeholder;
    std::vector<SqlArg> args;
    const char* text;   // null: raises
    const char* error;  // what the raised error names
  } cases[] = {
      {"KJYWRID = %d AND NSRID = %q AND R LIKE '5%%' AND YNSE = %f", "%q",
       {int32_t{7}, "O'Brien", Currency::FromRaw(12350)},
       "KJYWRID = 7 AND NSRID = 'O''Brien' AND R LIKE '5%' AND YNSE = 1.24", ""},
      {"%Q,%s,%D,%F", "%q", {"a", "T", int64_t{-9}, 0.125}, "'a',T,-9,0.13", ""},
      {"%%%d%%", "%q", {int32_t{1}}, "%1%", ""},
      {"", "%q", {}, "", ""},
      {"A = :P AND B = :p AND C = %d", ":p", {"x", "y", int32_t{3}}, "A = 'x' AND B = 'y' AND C = 3", ""},
      {"A = %d AND B = 'q'", "", {int32_t{1}}, "A = 1 AND B = 'q'", ""},
      {"A = %q AND B = 5%", "%q", {"a"}, nullptr, "lone %"},
      {"A = %d AND B = %x", "%q", {int32_t{1}}, nullptr, "unknown slot"},
      {"A = %d AND B = %x", "%q", {"a"}, nullptr, "%d needs an integer"},
      {"A = %d AND B = %d", "%q", {int32_t{1}}, nullptr, "missing argument"},
      {"A = %q", ":p", {"a"}, nullptr, "unknown slot"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.tmpl);
    const SqlTemplate once(c.tmpl, c.placeholder);
    const std::span<const SqlArg> args(c.args);
    if (c.text) {
      EXPECT_EQ(FormatSQL(c.tmpl, args, c.placeholder), c.text);
      EXPECT_EQ(FormatSQL(once, args), c.text);
      // Formatting must leave the template unchanged, or this second use would differ.
      EXPECT_EQ(FormatSQL(once, args), c.text);  // again from the same template
      continue;
    }
    for (int form = 0; form < 2; ++form) {
      try {
        static_cast<void>(form == 0 ? FormatSQL(c.tmpl, args, c.placeholder) : FormatSQL(once, args));
        ADD_FAILURE() << "no error";
      } catch (const ConvertError& e) {
        // The message shows which slot failed first. "A = %d AND B = %x" with a text argument has
        // two faults, and the error must name %d, even though a template read in advance has
        // already met %x.
        EXPECT_NE(std::string(e.what()).find(c.error), std::string::npos) << e.what();
      }
    }
  }
}

TEST(QuoteSQLTest, DoublesQuotes) {
  EXPECT_EQ(QuoteSQL("it's"), "'it''s'");
  EXPECT_EQ(QuoteSQL(""), "''");
}

}  // namespace
}  // namespace kq
