// Where a calculation stops: the host's fill mode, an error inside a formula
// (logged under the formula's name, result -1, what was stored stays), and a
// tax table of the host that gives 10 % and 100 for the after-tax bracket.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "host/host.h"
#include "host/report_fill_mode.h"
#include "src/frame/services.h"
#include "src/records/tax_detail_item.h"
#include "tests/records/records_test_support.h"
#include "tests/records/tax_calc_cases.h"

namespace kq::test {
namespace {

class CalcGuards : public testing::Test {
 protected:
  static void SetUpTestSuite() { StartRecordsHost(); }
  void TearDown() override { host::SetReportFillMode(""); }
};

// With a fill mode the tax is not apportioned: the item tax stays and YBTSE
// is not updated. A row without income needs no ratio and is computed.
TEST_F(CalcGuards, FillModeStopsTheApportioning) {
  host::SetReportFillMode("1");
  RunCalcCase({"FillMode",
               {{"SDXM", "0101"}, {"SKFDFS", "0"}, {"MXSDYF", "201906"}, {"JSGS", "1"}, {"JNJZTS", "20"},
                {"JNSDJNZF", "20000"}, {"YBTSE", "5"}},
               {{"YNSSDE", "15200"}, {"YNSE", "1630"}, {"YBTSE", "5"}},
               -1});
  RunCalcCase({"FillModeWithoutIncome",
               {{"SDXM", "0101"}, {"SKFDFS", "2"}, {"MXSDYF", "201906"}, {"JSGS", "0"}, {"GZFDSE", "10000"}},
               {{"YNSE", "310"}, {"YBTSE", "310"}}});
}

struct GuardCase {
  const char* logName;
  Texts row;
  Texts kept;  // stored before the error
};

TEST_F(CalcGuards, AnErrorIsLoggedUnderTheFormulasName) {
  const GuardCase cases[] = {
      // No such month: the days of the month cannot be found.
      {"[TJWRYNDSBTaxDetailItem.CalcTax_HS]",
       {{"SDXM", "0101"}, {"SKFDFS", "0"}, {"MXSDYF", "2019AB"}, {"ZFBT", "100"}},
       {{"MSSD", "100"}}},
      {"[TTaxItemWJRYGZXJ.CalcTax_BHS]", {{"SDXM", "0101"}, {"SKFDFS", "1"}, {"MXSDYF", "201913"}}, {}},
      {"[TTaxItemWJRYGZXJ.CalcTax_DEFD]", {{"SDXM", "0101"}, {"SKFDFS", "2"}, {"MXSDYF", ""}}, {}},
      // A share of 10 at 10 % divides by 1-0.1*10 = 0.
      {"[TTaxItemWJRYGZXJ.CalcTax_BLFD]",
       {{"SDXM", "0101"}, {"SKFDFS", "3"}, {"MXSDYF", "201906"}, {"JNSDJNZF", "10000"}, {"GZFDBL", "10"}},
       {{"SRE_CJ", "10000"}, {"MSXMHJ", "4800"}, {"SL", "10"}, {"SSKCS", "210"}, {"YNSSDE", "0"}}},
      // No tax table for the bonus month.
      {"[TTaxItemQNYCXJJ.CalcTax_BHS]",
       {{"SDXM", "0103"}, {"SKFDFS", "1"}, {"MXSDYF", "bonus"}, {"JNSDJNZF", "30000"}},
       {{"SRE_CJ", "30000"}, {"JNSD", "30000"}}},
  };
  for (const GuardCase& c : cases) {
    ClearHostLog();
    RunCalcCase({c.logName, c.row, c.kept, -1});
    const std::string log = HostLogText();
    const size_t at = log.find(c.logName);
    ASSERT_NE(at, std::string::npos) << c.logName << "\n" << log;
    // The error's message follows the name directly.
    const size_t after = at + std::string(c.logName).size();
    EXPECT_TRUE(after < log.size() && log[after] != '\n') << log;
  }
}

// An amount past the range of the count (922337203685477 twice) is the
// formula's error, logged with the range text; nothing wrapped is stored.
TEST_F(CalcGuards, AnAmountOutOfRangeIsTheFormulasError) {
  const std::string big = "922337203685477";
  const std::string range = "计算结果超出金额的范围";
  const CalcCase cases[] = {
      {"[TJWRYNDSBTaxDetailItem.CalcTax_HS]",
       {{"SDXM", "0101"}, {"SKFDFS", "0"}, {"MXSDYF", "201906"}, {"JNSDJNZF", big}, {"JNSDJWZF", big}},
       {{"JNSD", "0"}, {"SRE_CJ", "0"}, {"YNSE", "0"}},
       -1},
      {"[TTaxItemWJRYGZXJ.CalcTax_BHS]",
       {{"SDXM", "0101"}, {"SKFDFS", "1"}, {"MXSDYF", "201906"}, {"ZFBT", big}, {"HSBT", big}},
       {{"MSSD", "0"}, {"YNSE", "0"}},
       -1},
      {"[TTaxItemWJRYGZXJ.CalcTax_DEFD]",
       {{"SDXM", "0101"}, {"SKFDFS", "2"}, {"MXSDYF", "201906"}, {"JSGS", "2"}, {"JNSDJNZF", big},
        {"JWSDJNZF", big}},
       {{"JNSD", "0"}, {"YNSE", "0"}},
       -1},
      {"[TTaxItemWJRYGZXJ.CalcTax_BLFD]",
       {{"SDXM", "0101"}, {"SKFDFS", "3"}, {"MXSDYF", "201906"}, {"JSGS", "2"}, {"JNSDJNZF", big},
        {"JWSDJWZF", big}, {"GZFDBL", "0.5"}},
       {{"JNSD", big}, {"JWSD", big}, {"SRE_CJ", "0"}, {"YNSE", "0"}},
       -1},
      // The companion wage's deductions overflow before the bonus is split.
      {"[TTaxItemQNYCXJJ.CalcTax_HS]",
       {{"SDXM", "0103"}, {"SKFDFS", "0"}, {"MXSDYF", "201912"}, {"JNSDJNZF", "36000"}},
       {{"SRE_CJ", "0"}, {"YNSE", "0"}},
       -1,
       true,
       {{"SDYF", "201912"}, {"SDXM", "0101"}, {"FYKCBZ", big}, {"MSSD", big}}},
      {"[TTaxItemQNYCXJJ.CalcTax_BHS]",
       {{"SDXM", "0103"}, {"SKFDFS", "1"}, {"MXSDYF", "201912"}, {"JNSDJNZF", "36000"}, {"SQKCXMHJ", big},
        {"WDKJZE", big}},
       {{"SRE_CJ", "36000"}, {"SRE", "0"}, {"YNSE", "0"}},
       -1},
  };
  for (const CalcCase& c : cases) {
    ClearHostLog();
    RunCalcCase(c);
    const std::string log = HostLogText();
    EXPECT_NE(log.find(c.name + range), std::string::npos) << c.name << "\n" << log;
  }
}

// Without the host's dictionaries the row is not computed, and nothing is raised.
TEST(CalcWithoutHost, AnswersNotComputed) {
  StartRecordsHost();
  Ref<TJWRYNDSBTaxDetailItem> row = MakeRef<TJWRYNDSBTaxDetailItem>();
  SetFields(row.get(), {{"SDXM", "0101"}, {"MXSDYF", "201906"}, {"JNSDJNZF", "20000"}});
  Ref<ITaxItem> wage = NewWageItem({{"SDYF", "201906"}, {"SDXM", "0101"}, {"JNSDJNZF", "20000"}});
  StopRecordsHost();
  RebindHost();
  EXPECT_EQ(row->CalcTax(0, nullptr), -1);
  EXPECT_NO_THROW(row->AssignedOtherTax(wage.get()));
  EXPECT_EQ(row->GetYNSE(), Currency{});
  StartRecordsHost();
  EXPECT_EQ(row->CalcTax(0, nullptr), 0);
  EXPECT_EQ(row->GetYNSE(), Amount("1630"));
}

// A copy of the project's data folder with one file replaced.
std::filesystem::path DataWith(const std::string& name, const std::string& file, const std::string& content) {
  namespace fs = std::filesystem;
  const fs::path data = fs::temp_directory_path() / ("kq-records-" + name + "-" + std::to_string(getpid()));
  fs::remove_all(data);
  fs::copy(KQ_SOURCE_DATA_DIR, data, fs::copy_options::recursive);
  std::ofstream(data / file, std::ios::trunc) << content;
  return data;
}

// A host whose after-tax bracket answers 10 % and 100.
class CustomTaxTable : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    data_ = DataWith("data", "tax_tables.csv",
                     "first_month,last_month,kind,not_exceeding,rate_percent,quick_deduction\n"
                     ",,3,10000,10,100\n,,3,,20,1100\n,,2,9000,10,100\n,,2,,20,1100\n");
    StartRecordsHost("201906", data_.string());
  }
  static void TearDownTestSuite() {
    StartRecordsHost();
    std::filesystem::remove_all(data_);
  }
  static inline std::filesystem::path data_;
};

// T = 12800-4800 = 8000: (8000-100)/0.9 = 8777.777..., stored 8777.7778, then
// 8777.78; tax 877.778-100 = 777.778, 777.78; SRE 12800+777.778.
TEST_F(CustomTaxTable, GrossingUpStoresThenRoundsToCents) {
  RunCalcCase({"TenPercentAndHundred",
               {{"SDXM", "0101"}, {"SKFDFS", "1"}, {"MXSDYF", "201906"}, {"JNSDJNZF", "12800"}},
               {{"YNSSDE", "8777.78"}, {"SL", "10"}, {"SSKCS", "100"}, {"YNSE", "777.78"}, {"SRE", "13577.778"}}});
  // The same with the whole share borne by the employer.
  RunCalcCase({"WholeShare",
               {{"SDXM", "0101"}, {"SKFDFS", "3"}, {"MXSDYF", "201906"}, {"JNSDJNZF", "12800"}, {"GZFDBL", "1"}},
               {{"YNSSDE", "8777.78"}, {"YNSE", "777.78"}}});
}

// A host whose income items are taxed by no table: the item tax answers
// non-zero and the item's flat rate of 20 % is recorded.
class ItemsWithoutTable : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    data_ = DataWith("flat", "dicts/income_items.csv",
                     "code,name,role,bureau_code,taxable_item_code,report_name,expense_deduction,"
                     "standard_deduction,tax_table,flat_rate_percent\n"
                     "0101,工资薪金所得,wage,0101,101060100,正常工资薪金收入,1,4800,0,20\n"
                     "0103,全年一次性奖金收入,bonus,0103,101060100,全年一次性奖金收入,0,0,0,20\n");
    StartRecordsHost("201906", data_.string());
  }
  static void TearDownTestSuite() {
    StartRecordsHost();
    std::filesystem::remove_all(data_);
  }
  static inline std::filesystem::path data_;
};

// A wage row records the flat rate without a quick deduction and has no tax;
// it is still computed and YBTSE follows. A bonus row applies the flat rate
// to the whole taxable bonus.
TEST_F(ItemsWithoutTable, FlatRateIsRecorded) {
  RunCalcCase({"Wage",
               {{"SDXM", "0101"}, {"SKFDFS", "0"}, {"MXSDYF", "201906"}, {"JNSDJNZF", "20000"}, {"YKJSE", "100"}},
               {{"YNSSDE", "15200"}, {"SL", "20"}, {"SSKCS", "0"}, {"YNSE", "0"}, {"YBTSE", "-100"}}});
  // BLFD rounds the item tax at once only when the table applied; 0 either way.
  RunCalcCase({"WageShare",
               {{"SDXM", "0101"}, {"SKFDFS", "3"}, {"MXSDYF", "201906"}, {"JNSDJNZF", "10000"}, {"GZFDBL", "0.5"}},
               {{"SL", "20"}, {"SSKCS", "0"}, {"YNSE", "0"}}});
  // 36000 (a twelfth 3000) at 20 %: 7200.
  RunCalcCase({"Bonus",
               {{"SDXM", "0103"}, {"SKFDFS", "0"}, {"MXSDYF", "201912"}, {"JNSDJNZF", "36000"}},
               {{"YNSSDE", "36000"}, {"SL", "20"}, {"SSKCS", "0"}, {"YNSE", "7200"}, {"YBTSE", "7200"}}});
}

}  // namespace
}  // namespace kq::test
