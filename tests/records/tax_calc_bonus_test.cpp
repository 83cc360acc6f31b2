// The annual one-time bonus formulas, worked out by hand from the host's
// tables from 201810 (December 2019):
//   before tax: 3000 3% 0; 12000 10% 210; 25000 20% 1410; ...
//   after tax:  2910 3% 0; 11010 10% 210; 21410 20% 1410; ...
// The bracket is chosen by a twelfth of the bonus; one quick deduction is
// taken for the whole bonus. The unused deduction of the bonus month is
// min(W.FYKCBZ, max(0, W.FYKCBZ + W.ZYKCJZE + W.SQKCXMHJ + W.MSSD - W.SRE)).
// Income item "0103" is the bonus; SKFDFS 0 the employee bears the tax, 1
// the employer.
#include "tests/records/records_test_support.h"
#include "tests/records/tax_calc_cases.h"

namespace kq::test {
namespace {

class BonusFormulas : public testing::TestWithParam<CalcCase> {
 protected:
  static void SetUpTestSuite() { StartRecordsHost(); }
};

TEST_P(BonusFormulas, ComputeTheRow) { RunCalcCase(GetParam()); }

Texts Bonus(int mode, Texts more) {
  Texts row = {{"SDXM", "0103"}, {"SKFDFS", std::to_string(mode)}, {"MXSDYF", "201912"}};
  row.insert(row.end(), more.begin(), more.end());
  return row;
}

CalcCase WithWage(CalcCase c, Texts wage) {
  c.withWage = true;
  c.wage = std::move(wage);
  return c;
}

const CalcCase kBonusCases[] = {
    // --- the employee bears the tax (HS) ---
    // No wage item: nothing unused. 36000/12 = 3000 is in the 3 % bracket: 1080.
    {"HS_WithoutWageItem", Bonus(0, {{"JNSDJNZF", "36000"}}),
     {{"SRE_CJ", "36000"}, {"JNSD", "36000"}, {"JWSD", "0"}, {"MSXMHJ", "0"}, {"YNSSDE", "36000"},
      {"SL", "3"}, {"SSKCS", "0"}, {"YNSE", "1080"}, {"SRE", "36000"}, {"YBTSE", "1080"}}},
    // 36012/12 = 3001 is in the 10 % bracket, one quick deduction: 3601.2-210 = 3391.2.
    {"HS_OneQuickDeductionForTheWholeBonus", Bonus(0, {{"JNSDJNZF", "36012"}}),
     {{"SL", "10"}, {"SSKCS", "210"}, {"YNSE", "3391.2"}}},
    // The four payer components: JNSD 10000+2000, JWSD 3000+21000.
    {"HS_IncomeBySourceAndPayer",
     Bonus(0, {{"JNSDJNZF", "10000"}, {"JNSDJWZF", "2000"}, {"JWSDJNZF", "3000"}, {"JWSDJWZF", "21000"}}),
     {{"SRE_CJ", "36000"}, {"JNSD", "12000"}, {"JWSD", "24000"}, {"YNSE", "1080"}}},
    // A wage of 3000 against 5000+500 of deductions leaves 2500 unused;
    // MSXMHJ 2500+100; YNSSDE 33400 (a twelfth 2783.33, 3 %): 1002.
    WithWage({"HS_UnusedDeductionOfTheMonth", Bonus(0, {{"JNSDJNZF", "36000"}, {"WDKJZE", "100"}}),
              {{"MSXMHJ", "2600"}, {"YNSSDE", "33400"}, {"YNSE", "1002"}}},
             {{"SRE", "3000"}, {"FYKCBZ", "5000"}, {"SQKCXMHJ", "500"}}),
    // A wage above its deductions leaves nothing unused.
    WithWage({"HS_WageAboveItsDeductions", Bonus(0, {{"JNSDJNZF", "36000"}}), {{"MSXMHJ", "0"}, {"YNSE", "1080"}}},
             {{"SRE", "20000"}, {"FYKCBZ", "5000"}}),
    // No wage at all: deductions 5000+200+500+1500 = 7200, at most FYKCBZ 5000
    // unused; YNSSDE 31000: 930.
    WithWage({"HS_NoWageLeavesTheStandardDeduction", Bonus(0, {{"JNSDJNZF", "36000"}}),
              {{"MSXMHJ", "5000"}, {"YNSSDE", "31000"}, {"YNSE", "930"}}},
             {{"SRE", "0"}, {"FYKCBZ", "5000"}, {"ZYKCJZE", "200"}, {"SQKCXMHJ", "500"}, {"MSSD", "1500"}}),
    // The month's exempt income counts: 5000+1500-6000 = 500 unused; YNSSDE 35500: 1065.
    WithWage({"HS_ExemptIncomeOfTheMonthCounts", Bonus(0, {{"JNSDJNZF", "36000"}}),
              {{"MSXMHJ", "500"}, {"YNSE", "1065"}}},
             {{"SRE", "6000"}, {"FYKCBZ", "5000"}, {"MSSD", "1500"}}),
    // A bonus under the unused deduction is clamped to no tax.
    WithWage({"HS_BonusUnderTheUnusedDeduction", Bonus(0, {{"JNSDJNZF", "2000"}}),
              {{"YNSSDE", "0"}, {"YNSE", "0"}}},
             {{"SRE", "0"}, {"FYKCBZ", "5000"}}),
    // The donation is worked out (base 36000-4800, cap 9360: 1000 whole) but the
    // bonus's taxable income deducts only the unused deduction and WDKJZE.
    {"HS_DonationIsWorkedOutButNotDeducted", Bonus(0, {{"JNSDJNZF", "36000"}, {"SJJZE", "1000"}}),
     {{"ZYKCJZE", "1000"}, {"MSXMHJ", "0"}, {"YNSSDE", "36000"}, {"YNSE", "1080"}}},

    // --- the employer bears the tax (BHS) ---
    // Base 30000, a twelfth 2500 after tax: 3 % 0; SRE 30000/0.97 = 30927.835051...,
    // stored 30927.8351; a twelfth 2577.32 before tax: 3 %; tax 927.835053, stored
    // 927.8351, then 927.84.
    {"BHS_GrossesUp", Bonus(1, {{"JNSDJNZF", "30000"}}),
     {{"SRE", "30927.8351"}, {"MSXMHJ", "0"}, {"YNSSDE", "30927.8351"}, {"SL", "3"}, {"SSKCS", "0"},
      {"YNSE", "927.84"}, {"YBTSE", "927.84"}}},
    // Base 60000, a twelfth 5000 after tax: 10 % 210; SRE 59790/0.9 = 66433.3333;
    // a twelfth 5536.11 before tax: 10 % 210; tax 6643.33333-210, stored 6433.3333, 6433.33.
    {"BHS_TenPercentBracket", Bonus(1, {{"JNSDJNZF", "60000"}}),
     {{"SRE", "66433.3333"}, {"YNSSDE", "66433.3333"}, {"SL", "10"}, {"SSKCS", "210"}, {"YNSE", "6433.33"}}},
    // Unused deduction 5000+500-3000 = 2500: base 27500, 3 %;
    // SRE 27500/0.97+2500 = 30850.515463..., stored 30850.5155; YNSSDE 28350.5155;
    // tax 850.515465, stored 850.5155, then 850.52.
    WithWage({"BHS_UnusedDeduction", Bonus(1, {{"JNSDJNZF", "30000"}}),
              {{"SRE", "30850.5155"}, {"MSXMHJ", "2500"}, {"YNSSDE", "28350.5155"}, {"YNSE", "850.52"}}},
             {{"SRE", "3000"}, {"FYKCBZ", "5000"}, {"SQKCXMHJ", "500"}}),
    // No tax (the bonus is under the unused 5000): SRE is the bonus as paid.
    WithWage({"BHS_NoTaxKeepsTheIncomeAsPaid", Bonus(1, {{"JNSDJNZF", "3000"}}),
              {{"YNSSDE", "0"}, {"YNSE", "0"}, {"SRE", "3000"}, {"YBTSE", "0"}}},
             {{"SRE", "0"}, {"FYKCBZ", "5000"}}),

    // --- not computed ---
    {"FixedAmountModeIsNoBonusFormula", Bonus(2, {{"JNSDJNZF", "36000"}}), {{"SRE_CJ", "0"}, {"YNSE", "0"}}, -1},
    {"ShareModeIsNoBonusFormula", Bonus(3, {{"JNSDJNZF", "36000"}}), {{"SRE_CJ", "0"}}, -1},
};

INSTANTIATE_TEST_SUITE_P(Cases, BonusFormulas, testing::ValuesIn(kBonusCases), CaseName);

}  // namespace
}  // namespace kq::test
