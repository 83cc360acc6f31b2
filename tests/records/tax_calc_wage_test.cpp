// The wage formulas, worked out by hand from the host's tax tables
// (data/, the monthly wages-and-salaries tables):
//   from 201810, before tax: 3000 3% 0; 12000 10% 210; 25000 20% 1410; ...
//   from 201810, after tax:  2910 3% 0; 11010 10% 210; 21410 20% 1410; ...
//   201109-201809, before tax: 1500 3% 0; 4500 10% 105; 9000 20% 555; ...
//   201109-201809, after tax:  1455 3% 0; 4155 10% 105; 7755 20% 555; ...
//   up to 201108, before tax: 500 5% 0; 2000 10% 25; 5000 15% 125; 20000 20% 375; ...
// A new row has FYKCBZ 4800, JSGS 3 and the capped donation kind "2".
// Income item "0101" is wages and salaries; SKFDFS 0 the employee bears the
// tax, 1 the employer bears it all, 2 a fixed amount, 3 a share.
#include "tests/records/records_test_support.h"
#include "tests/records/tax_calc_cases.h"

namespace kq::test {
namespace {

class WageFormulas : public testing::TestWithParam<CalcCase> {
 protected:
  static void SetUpTestSuite() { StartRecordsHost(); }
};

TEST_P(WageFormulas, ComputeTheRow) { RunCalcCase(GetParam()); }

// June 2019 has 30 days and the table from 201810.
Texts Wage(int mode, Texts more) {
  Texts row = {{"SDXM", "0101"}, {"SKFDFS", std::to_string(mode)}, {"MXSDYF", "201906"}};
  row.insert(row.end(), more.begin(), more.end());
  return row;
}

const CalcCase kWageCases[] = {
    // --- the employee bears the tax (HS) ---
    // MSSD 2000+1000 = 3000; SRE 20000; MSXMHJ 3000+4800 = 7800; YNSSDE 12200,
    // in the 20 % bracket: 12200*0.2-1410 = 1030; YBTSE 1030-1000 = 30.
    {"HS_TwentyPercentBracket",
     Wage(0, {{"JNSDJNZF", "20000"}, {"ZFBT", "2000"}, {"HSBT", "1000"}, {"JNJZTS", "30"}, {"YKJSE", "1000"}}),
     {{"MSSD", "3000"}, {"JNGZTS", "30"}, {"JWGZTS", "0"}, {"JNSD", "20000"}, {"JWSD", "0"}, {"SRE_CJ", "20000"},
      {"SRE", "20000"}, {"ZYKCJZE", "0"}, {"MSXMHJ", "7800"}, {"YNSSDE", "12200"}, {"SL", "20"},
      {"SSKCS", "1410"}, {"YNSE", "1030"}, {"YBTSE", "30"}}},
    // YNSSDE 16800-4800 = 12000 does not exceed 12000: 10 %, 1200-210 = 990.
    {"HS_BracketLimitBelongsToTheLowerBracket", Wage(0, {{"JNSDJNZF", "16800"}}),
     {{"YNSSDE", "12000"}, {"SL", "10"}, {"SSKCS", "210"}, {"YNSE", "990"}}},
    // Nine allowances: MSSD 4500; days 10+2+3+4+1 = 20 in China, 10 abroad;
    // MSXMHJ 4500+500+4800+0+200 = 10000; YNSSDE 10000: 1000-210 = 790.
    {"HS_AllowancesDaysAndDeductionsAddUp",
     Wage(0, {{"JNSDJNZF", "20000"}, {"ZFBT", "100"}, {"HSBT", "200"}, {"XYF", "300"}, {"BQF", "400"},
              {"CCBT", "500"}, {"TQF", "600"}, {"YYPXF", "700"}, {"ZNJYFBT", "800"}, {"QTFY", "900"},
              {"SQKCXMHJ", "500"}, {"WDKJZE", "200"}, {"JNJZTS", "10"}, {"JWGXTS", "2"}, {"JWGRXJTS", "3"},
              {"JWPXTS", "4"}, {"QTTS", "1"}}),
     {{"MSSD", "4500"}, {"JNGZTS", "20"}, {"JWGZTS", "10"}, {"MSXMHJ", "10000"}, {"YNSSDE", "10000"},
      {"YNSE", "790"}}},
    // Formula 0: R = (15000/20000)*(15/30) = 0.375; YNSSDE 15200: 3040-1410 = 1630;
    // 1630*0.375 = 611.25.
    {"HS_Formula0", Wage(0, {{"JSGS", "0"}, {"JNSDJNZF", "15000"}, {"JNSDJWZF", "5000"}, {"JNJZTS", "15"}}),
     {{"JNSD", "20000"}, {"JWSD", "0"}, {"YNSSDE", "15200"}, {"YNSE", "611.25"}}},
    // Formula 1: 20 days of 30: 1630*20/30 = 1086.666..., stored 1086.6667, then 1086.67.
    {"HS_Formula1", Wage(0, {{"JSGS", "1"}, {"JNSDJNZF", "20000"}, {"JNJZTS", "20"}}),
     {{"JNGZTS", "20"}, {"JWGZTS", "10"}, {"YNSE", "1086.67"}, {"YBTSE", "1086.67"}}},
    // Formula 2: JNSD 12000+3000 = 15000, JWSD 5000; R = 1-(10/30)*(5000/20000) = 11/12;
    // 1630*11/12 = 1494.1666..., stored 1494.1667, then 1494.17.
    {"HS_Formula2",
     Wage(0, {{"JSGS", "2"}, {"JNSDJNZF", "12000"}, {"JWSDJNZF", "3000"}, {"JWSDJWZF", "5000"}, {"JNJZTS", "20"}}),
     {{"JNSD", "15000"}, {"JWSD", "5000"}, {"SRE_CJ", "20000"}, {"YNSE", "1494.17"}}},
    // Formula 2 without income paid abroad: R = 1-(10/30)*0 = 1.
    {"HS_Formula2WithoutForeignPaidIncome", Wage(0, {{"JSGS", "2"}, {"JNSDJNZF", "20000"}, {"JNJZTS", "20"}}),
     {{"YNSE", "1630"}}},
    // Formula 3: R = 1; the foreign income paid abroad is JWSD and taxed.
    {"HS_Formula3", Wage(0, {{"JNSDJNZF", "15000"}, {"JWSDJWZF", "5000"}, {"JNJZTS", "10"}}),
     {{"JNSD", "15000"}, {"JWSD", "5000"}, {"SRE", "20000"}, {"YNSSDE", "15200"}, {"YNSE", "1630"}}},
    // Formula 4: foreign-source income is not counted (JNSD 16000+4000);
    // R = 16000/20000 = 0.8; 1630*0.8 = 1304.
    {"HS_Formula4", Wage(0, {{"JSGS", "4"}, {"JNSDJNZF", "16000"}, {"JNSDJWZF", "4000"}, {"JWSDJNZF", "3000"}}),
     {{"JNSD", "20000"}, {"JWSD", "0"}, {"SRE_CJ", "20000"}, {"YNSE", "1304"}}},
    // 3000-4800 is clamped to 0: no tax, the lowest bracket's rate.
    {"HS_NegativeTaxableIncomeIsClamped", Wage(0, {{"JNSDJNZF", "3000"}}),
     {{"YNSSDE", "0"}, {"YNSE", "0"}, {"SL", "3"}, {"SSKCS", "0"}, {"YBTSE", "0"}}},
    // Capped donation above 30 %: base 20000.15-4800 = 15200.15, cap 4560.045 stored,
    // rounded to cents 4560.05; YNSSDE 20000.15-9360.05 = 10640.10: 1064.01-210 = 854.01.
    {"HS_CappedDonationLimitedToThirtyPercent", Wage(0, {{"JNSDJNZF", "20000.15"}, {"SJJZE", "5000"}}),
     {{"ZYKCJZE", "4560.05"}, {"MSXMHJ", "9360.05"}, {"YNSSDE", "10640.10"}, {"YNSE", "854.01"}}},
    // Capped donation below the cap (4560) is taken whole: YNSSDE 14200: 2840-1410 = 1430.
    {"HS_CappedDonationBelowTheCapIsTakenWhole", Wage(0, {{"JNSDJNZF", "20000"}, {"SJJZE", "1000"}}),
     {{"ZYKCJZE", "1000"}, {"MSXMHJ", "5800"}, {"YNSSDE", "14200"}, {"YNSE", "1430"}}},
    // Full deduction: YNSSDE 20000-9800 = 10200: 1020-210 = 810.
    {"HS_FullDonation", Wage(0, {{"JNSDJNZF", "20000"}, {"SJJZE", "5000"}, {"JZBL", "1"}}),
     {{"ZYKCJZE", "5000"}, {"MSXMHJ", "9800"}, {"YNSSDE", "10200"}, {"YNSE", "810"}}},
    // Capped donation with no positive base (4000-4800): ZYKCJZE keeps what it held.
    {"HS_CappedDonationWithoutBaseKeepsTheEnteredAmount",
     Wage(0, {{"JNSDJNZF", "4000"}, {"SJJZE", "500"}, {"ZYKCJZE", "77"}}),
     {{"ZYKCJZE", "77"}, {"MSXMHJ", "4877"}, {"YNSSDE", "0"}, {"YNSE", "0"}}},
    // Another donation kind leaves ZYKCJZE, but a negative one becomes 0.
    {"HS_OtherDonationKindClampsANegativeAmount", Wage(0, {{"JNSDJNZF", "20000"}, {"JZBL", "9"}, {"ZYKCJZE", "-50"}}),
     {{"ZYKCJZE", "0"}, {"MSXMHJ", "4800"}, {"YNSE", "1630"}}},
    // June 2015, table 201109-201809: YNSSDE 5200 in the 20 % bracket: 1040-555 = 485.
    {"HS_TableOf2011To2018",
     {{"SDXM", "0101"}, {"SKFDFS", "0"}, {"MXSDYF", "201506"}, {"JNSDJNZF", "10000"}},
     {{"YNSSDE", "5200"}, {"SL", "20"}, {"SSKCS", "555"}, {"YNSE", "485"}}},
    // June 2011, table up to 201108: YNSSDE 5200 in the 20 % bracket: 1040-375 = 665.
    {"HS_TableUpTo2011",
     {{"SDXM", "0101"}, {"SKFDFS", "0"}, {"MXSDYF", "201106"}, {"JNSDJNZF", "10000"}},
     {{"SL", "20"}, {"SSKCS", "375"}, {"YNSE", "665"}}},
    // February 2012 has 29 days: 485*20/29 = 334.48275..., stored 334.4828, then 334.48.
    {"HS_LeapFebruary",
     {{"SDXM", "0101"}, {"SKFDFS", "0"}, {"MXSDYF", "201202"}, {"JSGS", "1"}, {"JNSDJNZF", "10000"},
      {"JNJZTS", "20"}},
     {{"JWGZTS", "9"}, {"YNSE", "334.48"}}},

    // --- the employer bears all the tax (BHS) ---
    // T 10000-4800 = 5200, after-tax bracket 10 % 210: (5200-210)/0.9 = 5544.444...,
    // stored 5544.4444, then 5544.44; tax 554.444-210 = 344.444, rounded 344.44;
    // SRE 10000+554.444-210 = 10344.444.
    {"BHS_GrossesUp", Wage(1, {{"JNSDJNZF", "10000"}}),
     {{"YNSSDE", "5544.44"}, {"SL", "10"}, {"SSKCS", "210"}, {"YNSE", "344.44"}, {"SRE", "10344.444"},
      {"YBTSE", "344.44"}}},
    // June 2015: T 8800-4800 = 4000, after tax 10 % 105: (4000-105)/0.9 = 4327.777...,
    // stored 4327.7778, then 4327.78; tax 432.778-105 = 327.778, 327.78;
    // SRE 8800+432.778-105 = 9127.778.
    {"BHS_StoredThenRoundedToCents",
     {{"SDXM", "0101"}, {"SKFDFS", "1"}, {"MXSDYF", "201506"}, {"JNSDJNZF", "8800"}},
     {{"YNSSDE", "4327.78"}, {"YNSE", "327.78"}, {"SRE", "9127.778"}}},
    // Formula 1, 20 of 30 days: 344.444*2/3 = 229.6293 stored, 229.63; the income
    // still includes the whole tax before apportioning.
    {"BHS_Formula1", Wage(1, {{"JSGS", "1"}, {"JNSDJNZF", "10000"}, {"JNJZTS", "20"}}),
     {{"YNSE", "229.63"}, {"SRE", "10344.444"}, {"YBTSE", "229.63"}}},
    // 3000 after tax is under the deductions: T 0, no tax, SRE the income.
    {"BHS_NoTaxableIncome", Wage(1, {{"JNSDJNZF", "3000"}}),
     {{"YNSSDE", "0"}, {"YNSE", "0"}, {"SRE", "3000"}}},

    // --- the employer bears a fixed amount (DEFD) ---
    // SRE 20000+1000 = 21000; YNSSDE 16200: 3240-1410 = 1830.
    {"DEFD_AddsTheFixedAmount", Wage(2, {{"JNSDJNZF", "20000"}, {"GZFDSE", "1000"}}),
     {{"SRE_CJ", "20000"}, {"SRE", "21000"}, {"YNSSDE", "16200"}, {"YNSE", "1830"}, {"YBTSE", "1830"}}},
    // No income paid: formula 0 would divide by SRE_CJ 0, the ratio is 1 instead;
    // SRE 10000, YNSSDE 5200: 520-210 = 310.
    {"DEFD_Formula0WithoutIncomeHasRatioOne", Wage(2, {{"JSGS", "0"}, {"GZFDSE", "10000"}}),
     {{"SRE_CJ", "0"}, {"SRE", "10000"}, {"YNSSDE", "5200"}, {"YNSE", "310"}}},

    // --- the employer bears a share (BLFD) ---
    // T 5200, after tax 10 % 210, share 0.5: (5200-105)/0.95 = 5363.15789...,
    // stored 5363.1579, then 5363.16; tax 536.316-210 = 326.316, rounded 326.32;
    // SRE 10000+(536.316-210)*0.5 = 10163.158.
    {"BLFD_HalfShare", Wage(3, {{"JNSDJNZF", "10000"}, {"GZFDBL", "0.5"}}),
     {{"YNSSDE", "5363.16"}, {"SL", "10"}, {"SSKCS", "210"}, {"YNSE", "326.32"}, {"SRE", "10163.158"}}},
    // The tax is rounded before apportioning: 326.32*2/3 = 217.5467, 217.55
    // (326.316*2/3 would give 217.54).
    {"BLFD_RoundsBeforeApportioning", Wage(3, {{"JNSDJNZF", "10000"}, {"GZFDBL", "0.5"}, {"JSGS", "1"}, {"JNJZTS", "20"}}),
     {{"YNSE", "217.55"}, {"YBTSE", "217.55"}}},
    // A whole share is the tax-exclusive mode.
    {"BLFD_WholeShareIsTaxExclusive", Wage(3, {{"JNSDJNZF", "10000"}, {"GZFDBL", "1"}}),
     {{"YNSSDE", "5544.44"}, {"YNSE", "344.44"}, {"SRE", "10344.444"}}},

    // --- not computed ---
    // An unknown burden mode: nothing is computed.
    {"UnknownBurdenMode", Wage(9, {{"JNSDJNZF", "20000"}, {"ZFBT", "100"}}), {{"MSSD", "0"}, {"YNSE", "0"}}, -1},
    // Another income item: nothing is computed.
    {"OtherIncomeItem", {{"SDXM", "0400"}, {"SKFDFS", "0"}, {"MXSDYF", "201906"}, {"JNSDJNZF", "20000"}},
     {{"SRE_CJ", "0"}}, -1},
    // An unknown formula: JNSD takes three components, the item tax stays
    // unapportioned and YBTSE is left as it was.
    {"HS_UnknownFormulaStopsAfterTheItemTax",
     Wage(0, {{"JSGS", "7"}, {"JNSDJNZF", "15000"}, {"JWSDJNZF", "5000"}, {"YBTSE", "99"}}),
     {{"JNSD", "20000"}, {"YNSSDE", "15200"}, {"YNSE", "1630"}, {"YBTSE", "99"}}, -1},
    // The same under BHS: the tax is not rounded and SRE is not grossed up.
    {"BHS_UnknownFormulaStopsAfterTheItemTax", Wage(1, {{"JSGS", "7"}, {"JNSDJNZF", "10000"}, {"SRE", "1"}}),
     {{"YNSSDE", "5544.44"}, {"YNSE", "344.444"}, {"SRE", "1"}, {"YBTSE", "0"}}, -1},
};

INSTANTIATE_TEST_SUITE_P(Cases, WageFormulas, testing::ValuesIn(kWageCases), CaseName);

}  // namespace
}  // namespace kq::test
