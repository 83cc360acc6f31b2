/*
 * Runs one calculation case: fills a new detail row, makes a wage item when the case has one,
 * calls CalcTax and compares its result and the stored fields.
 */
#include "tests/records/tax_calc_cases.h"

#include "kq/base/business_object.h"
#include "src/records/tax_detail_item.h"
#include "tests/records/records_test_support.h"

namespace kq::test {

void RunCalcCase(const CalcCase& c) {
  Ref<TJWRYNDSBTaxDetailItem> row = MakeRef<TJWRYNDSBTaxDetailItem>();
  for (const auto& [name, text] : c.row) {
    // A failed assertion returns only from RunCalcCase, so the calling test goes on.
    ASSERT_TRUE(row->HasProp(name)) << name;
    row->SetPropTextByName(name, text);
  }
  Ref<ITaxItem> wage;
  if (c.withWage) {
    wage = NewWageItem({});
    for (const auto& [name, text] : c.wage) {
      ASSERT_TRUE(wage->HasProp(name)) << name;
      wage->SetPropTextByName(name, text);
    }
  }
  EXPECT_EQ(row->CalcTax(0, wage.get()), c.result);
  for (const auto& [name, text] : c.expected) {
    // Both sides go through AmountText, so an expected 3 matches a stored 3.0000.
    if (row->GetPropType(row->IndexOfProp(name)) == kTypeCurrency)
      EXPECT_EQ(AmountText(AmountProp(row.get(), name)), AmountText(Amount(text))) << name;
    else
      EXPECT_EQ(row->GetPropTextByName(name), text) << name;
  }
}

}  // namespace kq::test
