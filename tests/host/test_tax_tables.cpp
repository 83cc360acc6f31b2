// The tax tables of data/tax_tables.csv as the module uses them: brackets at
// and around their bounds in each period, the tax of an income item and the
// flat rate.
#include <gtest/gtest.h>

#include "host/dictionaries.h"
#include "host/tax_table_dict.h"

namespace kq::host {
namespace {

// Looks up tax brackets and computes the tax of income items from the source tree's table file,
// with a TaxTableDict built for each test. A lookup goes from the month to a period, from the kind
// to the before-tax (3) or after-tax (2) table, and from the amount to the lowest bracket whose
// upper bound is not below it. Results come back through reference parameters, which the tests
// preset to values no correct answer has, so one left unwritten shows up. Currency amounts are
// compared by their raw value in ten-thousandths: 2900000 is 290.
class TaxTablesTest : public ::testing::Test {
 protected:
  Ref<TaxTableDict> tables_ = MakeRef<TaxTableDict>(LoadDictionaries(std::string(KQ_SOURCE_DATA_DIR) + "/"));
};

TEST_F(TaxTablesTest, BracketsIncludeTheirUpperBound) {
  struct Case {
    const char* month;
    int kind;
    double amount;
    double rate;
    double quick;
  };
  // An amount equal to a bound stays in the lower bracket: 500 is taxed at 5 %, 500.01 at 10 %
  // less 25. An after-tax bound is the before-tax bound less its own tax, such as 500 - 25 = 475,
  // or 80000 - (80000 x 35 % - 5505) = 57505. A negative amount falls into the lowest bracket.
  const Case cases[] = {
      // up to 201108, before tax
      {"201108", 3, -100, 5, 0},
      {"201108", 3, 0, 5, 0},
      {"201108", 3, 500, 5, 0},
      {"201108", 3, 500.01, 10, 25},
      {"201108", 3, 2000, 10, 25},
      {"201108", 3, 2000.01, 15, 125},
      {"201108", 3, 20000, 20, 375},
      {"201108", 3, 100000, 40, 10375},
      {"201108", 3, 100000.01, 45, 15375},
      // up to 201108, after tax
      {"200601", 2, 475, 5, 0},
      {"200601", 2, 475.01, 10, 25},
      {"200601", 2, 4375, 15, 125},
      {"200601", 2, 70375, 40, 10375},
      {"200601", 2, 70375.01, 45, 15375},
      // 201109 to 201809, before tax
      {"201109", 3, 1500, 3, 0},
      {"201109", 3, 1500.01, 10, 105},
      {"201401", 3, 9000, 20, 555},
      {"201401", 3, 9000.01, 25, 1005},
      {"201809", 3, 80000, 35, 5505},
      {"201809", 3, 80000.01, 45, 13505},
      // 201109 to 201809, after tax
      {"201109", 2, 1455, 3, 0},
      {"201109", 2, 1455.01, 10, 105},
      {"201506", 2, 27255, 25, 1005},
      {"201809", 2, 57505, 35, 5505},
      {"201809", 2, 57505.01, 45, 13505},
      // from 201810, before tax
      {"201810", 3, 3000, 3, 0},
      {"201810", 3, 3000.01, 10, 210},
      {"202001", 3, 12000, 10, 210},
      {"202001", 3, 12000.01, 20, 1410},
      {"209912", 3, 80000, 35, 7160},
      {"209912", 3, 80000.01, 45, 15160},
      // from 201810, after tax
      {"201810", 2, 2910, 3, 0},
      {"201810", 2, 2910.01, 10, 210},
      {"201901", 2, 42910, 30, 4410},
      {"201901", 2, 59160, 35, 7160},
      {"201901", 2, 59160.01, 45, 15160},
      // the same amount on both sides of a period's bound
      {"201108", 3, 1000, 10, 25},
      {"201109", 3, 1000, 3, 0},
      {"201809", 3, 4000, 10, 105},
      {"201810", 3, 4000, 10, 210},
      // a longer text is read by its first six characters
      {"20181001", 3, 3000, 3, 0},
  };
  for (const Case& c : cases) {
    double rate = -1, quick = -1;
    EXPECT_TRUE(tables_->LookupBracket(c.kind, c.month, c.amount, rate, quick)) << c.month << " " << c.amount;
    // LookupBracket gives the rate in percent, 5 for 5 %, whereas CalcItemTax gives a fraction,
    // 0.05.
    EXPECT_EQ(rate, c.rate) << c.month << " kind " << c.kind << " " << c.amount;
    EXPECT_EQ(quick, c.quick) << c.month << " kind " << c.kind << " " << c.amount;
  }
}

TEST_F(TaxTablesTest, NoTableForAnotherKindOrNoMonth) {
  // Two kinds that have no table, then months that are too short, outside 01 to 12, or not digits.
  const std::pair<int, const char*> cases[] = {{1, "201401"}, {4, "201401"}, {3, "2014"},
                                               {3, "201413"}, {3, "201400"}, {2, "abcdef"}};
  for (auto [kind, month] : cases) {
    double rate = -1, quick = -1;
    EXPECT_FALSE(tables_->LookupBracket(kind, month, 1000, rate, quick)) << kind << " " << month;
    // A failed lookup still writes both outputs, so a caller gets zeros and not its own old
    // values.
    EXPECT_EQ(rate, 0);
    EXPECT_EQ(quick, 0);
  }
}

TEST_F(TaxTablesTest, ItemTaxByTheBeforeTaxTableOfTheMonth) {
  struct Case {
    const char* sdxm;
    double amount;
    const char* month;
    int64_t taxRaw;
    double rate;
    int64_t quickRaw;
  };
  // An amount of 0 or less still reports the lowest bracket's rate, with a tax of 0. In the last
  // row the amount has the raw value 12345678; 3 % of that is 370370.34, and the fraction is
  // dropped.
  const Case cases[] = {
      {"0101", 5000, "201901", 2900000, 0.10, 2100000},     // 5000 x 10 % - 210
      {"0101", 1000, "201901", 300000, 0.03, 0},            // 3 %
      {"0101", 8000, "201401", 10450000, 0.20, 5550000},    // 8000 x 20 % - 555
      {"0101", 3000, "201012", 3250000, 0.15, 1250000},     // 3000 x 15 % - 125
      {"0103", 3000, "201401", 1950000, 0.10, 1050000},     // the bonus takes the same table
      {"0101", 0, "201901", 0, 0.03, 0},
      {"0101", -500, "201901", 0, 0.03, 0},                 // never below 0
      {"0101", 1234.5678, "201901", 370370, 0.03, 0},       // 37.037034 stored as 37.0370
  };
  for (const Case& c : cases) {
    Currency tax = Currency::FromInt(-1), quick = Currency::FromInt(-1);
    double rate = -1;
    // A return of 0 means that a table was found and the tax worked out from it.
    EXPECT_EQ(tables_->CalcItemTax(c.sdxm, Currency::FromDouble(c.amount), c.month, "1", 0, tax, rate, quick), 0)
        << c.sdxm << " " << c.amount;
    EXPECT_EQ(tax.raw, c.taxRaw) << c.sdxm << " " << c.amount << " " << c.month;
    EXPECT_DOUBLE_EQ(rate, c.rate) << c.amount;
    EXPECT_EQ(quick.raw, c.quickRaw) << c.amount;
  }
}

TEST_F(TaxTablesTest, AnItemWithoutATableGetsItsFlatRateAndNoTax) {
  // An unknown item, an empty one, and a known item whose month is incomplete: each takes the same
  // fallback.
  const std::pair<const char*, const char*> cases[] = {{"9999", "201901"}, {"", "201901"}, {"0101", "2019"}};
  for (auto [sdxm, month] : cases) {
    // Starting from 5 shows that the failing call sets tax and quick deduction to 0 and does not
    // just leave them alone.
    Currency tax = Currency::FromInt(5), quick = Currency::FromInt(5);
    double rate = -1;
    EXPECT_NE(tables_->CalcItemTax(sdxm, Currency::FromInt(5000), month, "1", 0, tax, rate, quick), 0) << sdxm;
    EXPECT_EQ(tax.raw, 0);
    EXPECT_EQ(quick.raw, 0);
    EXPECT_DOUBLE_EQ(rate, 0.2);
  }
  EXPECT_EQ(tables_->GetItemRate("9999", "201901").raw, 2000);  // 0.2
  // GetItemRate gives the flat 0.2 even for 0101, which CalcItemTax would tax by its table in the
  // same month.
  EXPECT_EQ(tables_->GetItemRate("0101", "201901").raw, 2000);
  EXPECT_EQ(tables_->GetItemRate("0103", "201001").raw, 2000);
}

}  // namespace
}  // namespace kq::host
