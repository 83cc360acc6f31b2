// The manager's spreadsheet exports, read back through an independent
// reader: the list's lines, one summary's four sheets at their places with
// their totals, the sheets an export kind keeps, and the refusals.
#include <filesystem>

#include "host/app_environment.h"
#include "kq/base/file_system.h"
#include "kq/base/format.h"
#include "src/frame/services.h"
#include "src/frame/sheet_cells.h"
#include "tests/host/xlsx_reader.h"
#include "tests/taxmgr/tax_manager_fixture.h"

namespace kq::test {
namespace {

// Exports settlements to workbooks under dir_ and reads them back cell by cell, comparing them
// with literal texts and with the summaries' own getters. SetUp generates the settlements of N001
// and N002 and keeps N001's as alice_. Tests change alice_ in memory and hand it to ExportOne, so
// the edits reach the workbook without a save. The reader's Text takes sheet, column and row, each
// counted from zero.
class Export : public TaxManagerTest {
 protected:
  void SetUp() override {
    TaxManagerTest::SetUp();
    ImportStandardCast();
    summaries_ = Generate({"N001", "N002"});
    // A fatal failure here makes gtest skip the test body, so no test runs with an unset alice_.
    ASSERT_EQ(summaries_->GetCount(), 2);
    alice_ = summaries_->GetSummary(0);
    // The order of the generated summaries is not relied on: with two of them, if the first is not
    // N001's, the second is taken.
    if (alice_->GetTaxpayer()->NSRID() != "N001") alice_ = summaries_->GetSummary(1);
  }
  // Points the host's spreadsheet templates at another folder.
  void UseTemplates(const std::string& folder) {
    parts().environment = MakeRef<host::AppEnvironment>(dir_ / "work", KQ_SOURCE_DATA_DIR, folder, "1.0.0");
  }
  // Kinds 0 to 3 each keep one sheet, 4 keeps all four, and 9 is refused. The result is 0 on
  // success and -1 on failure.
  int32_t ExportOne(uint8_t kind, const std::string& out) {
    return manager().ExportSingleSummaryObject(alice_.get(), out, kind, nullptr);
  }

  Ref<IJWRYNDSBTaxSummaryItems> summaries_;
  Ref<IJWRYNDSBTaxSummaryItem> alice_;
};

TEST_F(Export, TheListHasOneLinePerSummaryFromRowTwo) {
  const std::string out = dir_ / "list.xlsx";
  ASSERT_EQ(manager().ExportSummaryObjects_HZ(summaries_.get(), out), 0) << ErrorMessage();
  XlsxReader book(out);
  ASSERT_TRUE(book.ok());
  for (int32_t i = 0; i < 2; ++i) {
    Ref<IJWRYNDSBTaxSummaryItem> s = summaries_->GetSummary(i);
    Ref<INsrItem> p = s->GetTaxpayer();
    // Rows 0 and 1 hold the title and the column names, so summary i sits in row i + 2 and its
    // running number starts at 1.
    EXPECT_EQ(book.Text(0, 0, i + 2), std::to_string(i + 1));
    EXPECT_EQ(book.Text(0, 1, i + 2), "年度清算");
    EXPECT_EQ(book.Text(0, 2, i + 2), "2013");
    EXPECT_EQ(book.Text(0, 3, i + 2), p->XM());
    EXPECT_EQ(book.Text(0, 4, i + 2), "外国护照");
    EXPECT_EQ(book.Text(0, 5, i + 2), p->ZZHM());
    EXPECT_EQ(book.Text(0, 6, i + 2), p->GJ() == "840" ? "美国" : "韩国");
  }
  // Two summaries fill rows 2 and 3; row 4 must be blank, which shows that no extra line follows
  // them.
  EXPECT_EQ(book.Text(0, 0, 4), "");
  EXPECT_EQ(book.Text(0, 0, 0), "外籍人年度申报(清算)管理列表");
  EXPECT_EQ(book.Text(0, 3, 1), "姓名");

  // An empty list saves the template's own content.
  const std::string empty = dir_ / "empty.xlsx";
  ASSERT_EQ(manager().ExportSummaryObjects_HZ(manager().NewSummaryItems().get(), empty), 0);
  XlsxReader none(empty);
  ASSERT_TRUE(none.ok());
  EXPECT_EQ(none.Text(0, 0, 0), "外籍人年度申报(清算)管理列表");
  EXPECT_EQ(none.Text(0, 0, 2), "");
}

TEST_F(Export, OneSummaryFillsItsFourSheetsWithTotals) {
  Ref<IFDFSCodeDict> modes = FDFSDict();
  // A monthly row's index is the month less one, so row 2 is March and row 3 April; index 12 is
  // the bonus row.
  alice_->GetRow(2)->SetSKFDFS(modes->BLFDCode());
  alice_->GetRow(2)->SetGZFDBL(Currency::FromDouble(0.125));
  alice_->GetRow(3)->SetSKFDFS(modes->DEFDCode());
  alice_->GetRow(3)->SetGZFDSE(Currency::FromInt(300));
  alice_->GetRow(4)->SetJNJZTS(Currency::FromDouble(12.25));
  alice_->GetRow(12)->SetJNSDJNZF(Currency::FromInt(60000));
  // The 777 would show up in sheet 2's total if the bonus row were summed there.
  alice_->GetRow(12)->SetZFBT(Currency::FromInt(777));  // not on the allowance sheet
  alice_->GetRow(0)->SetSL(Currency::FromInt(20));
  alice_->SetJNWFWDW2("Acme 上海");
  const std::string out = dir_ / "one.xlsx";
  ASSERT_EQ(ExportOne(4, out), 0) << ErrorMessage();
  XlsxReader book(out);
  ASSERT_TRUE(book.ok());
  ASSERT_EQ(book.SheetNames().size(), 4u);
  // The person's header on every sheet, at the sheet's columns.
  const int header[4][4] = {{1, 3, 5, 8}, {1, 3, 5, 8}, {1, 4, 6, 10}, {2, 7, 13, 20}};
  for (int k = 0; k < 4; ++k) {
    EXPECT_EQ(book.Text(k, header[k][0], 1), "年度清算") << k;
    EXPECT_EQ(book.Text(k, header[k][1], 1), "外国护照") << k;
    EXPECT_EQ(book.Text(k, header[k][2], 1), "P001") << k;
    EXPECT_EQ(book.Text(k, header[k][3], 1), "否") << k;
    EXPECT_EQ(book.Text(k, header[k][0], 2), "2013") << k;
    EXPECT_EQ(book.Text(k, header[k][1], 2), "Alice O'Brien") << k;
    EXPECT_EQ(book.Text(k, header[k][2], 2), "美国") << k;
  }
  EXPECT_EQ(book.Text(0, 0, 5), "Acme 上海");
  EXPECT_EQ(book.Text(3, 2, 3), alice_->GetPropDisplayText("ZHNS"));

  // The expected totals are added up from the rows themselves, so they follow the edits above and
  // do not depend on fixed cast amounts.
  Currency wageIncome, bonusIncome, residence, sre, housing;
  for (int32_t m = 0; m < 12; ++m) {
    Ref<IJWRYNDSBTaxDetailItem> r = alice_->GetRow(m);
    wageIncome = wageIncome + r->GetJNSDJNZF();
    residence = residence + r->GetJNJZTS();
    housing = housing + r->GetZFBT();
    sre = sre + r->GetSRE();
    EXPECT_EQ(book.Text(1, 3, m + 6), FormatAmount(r->GetJNSDJNZF())) << m;
    // Sheet 0 starts its months at row 10 and ends them at 21, with the total in 22; sheet 1 runs
    // from row 6 to 17.
    EXPECT_EQ(book.Text(0, 1, m + 10), r->GetPropDisplayText("DYTS")) << m;
  }
  Ref<IJWRYNDSBTaxDetailItem> bonus = alice_->GetRow(12);
  bonusIncome = bonus->GetJNSDJNZF();
  // The bonus joins this sum only after the loop, because sheet 3's total covers thirteen rows,
  // while the days and housing sums cover twelve.
  sre = sre + bonus->GetSRE();
  // Sheet 0: days, the bonus row neither written nor summed.
  EXPECT_EQ(book.Text(0, 2, 14), "12.3");
  // The text alone could come from a string cell; this checks that the days are stored as a
  // number.
  EXPECT_TRUE(book.At(0, 2, 14).number);
  EXPECT_EQ(book.Text(0, 1, 22), "365.0");
  EXPECT_EQ(book.Text(0, 2, 22), DaysText(residence));
  // Sheet 1: the bonus in row 18, counted in row 19.
  EXPECT_EQ(book.Text(1, 3, 18), "60000.00");
  EXPECT_EQ(book.Text(1, 3, 19), FormatAmount(wageIncome + bonusIncome));
  // Sheet 2: no bonus row; total in row 18.
  EXPECT_EQ(book.Text(2, 1, 18), FormatAmount(housing));
  // Sheet 3: burden columns, the rate as a fraction, the bonus month, the
  // totals with "*" for the deduction.
  EXPECT_EQ(book.Text(3, 6, 6), "");
  // Month m is in row m + 6: January in row 6 stays blank, March's 0.125 rounds to 0.13 in row 8,
  // and April's 300 is in row 9.
  EXPECT_EQ(book.Text(3, 6, 8), "0.13");
  EXPECT_EQ(book.Text(3, 6, 9), "300.00");
  // The rate was set as 20 and is written divided by a hundred.
  EXPECT_EQ(book.Text(3, 17, 6), "0.20");
  // The bonus row's stored month 201302 is spelled out here, while column 7 of January's row stays
  // blank.
  EXPECT_EQ(book.Text(3, 7, 18), "2013年02月");
  EXPECT_EQ(book.Text(3, 7, 6), "");
  EXPECT_EQ(book.Text(3, 8, 19), FormatAmount(sre));
  EXPECT_EQ(book.Text(3, 11, 19), "*");
  EXPECT_EQ(book.Text(3, 11, 6), FormatAmount(alice_->GetRow(0)->GetFYKCBZ()));
}

TEST_F(Export, ABonusRowWithoutAMonthShowsNone) {
  // This marker gives a blank month cell and the export still succeeds, unlike the malformed month
  // in the last test.
  alice_->GetRow(12)->SetMXSDYF("2013无");
  const std::string out = dir_ / "none.xlsx";
  ASSERT_EQ(ExportOne(3, out), 0) << ErrorMessage();
  XlsxReader book(out);
  ASSERT_TRUE(book.ok());
  EXPECT_EQ(book.SheetNames(), std::vector<std::string>{"税款计算"});
  EXPECT_EQ(book.Text(0, 7, 18), "");
  EXPECT_EQ(book.Text(0, 11, 18), "0.00");
}

TEST_F(Export, AKindKeepsItsSheetAlone) {
  const std::vector<std::string> names = {"境内工作期间", "工资薪金", "免税所得", "税款计算"};
  for (uint8_t kind = 0; kind < 4; ++kind) {
    const std::string out = dir_ / Format("kind%d.xlsx", kind);
    ASSERT_EQ(ExportOne(kind, out), 0) << ErrorMessage();
    XlsxReader book(out);
    ASSERT_TRUE(book.ok());
    EXPECT_EQ(book.SheetNames(), std::vector<std::string>{names[kind]}) << int(kind);
    // The one sheet left has index 0 but keeps its own layout, so the name's column differs: 3 for
    // kinds 0 and 1, 4 for kind 2, 7 for kind 3.
    EXPECT_EQ(book.Text(0, kind == 3 ? 7 : kind == 2 ? 4 : 3, 2), "Alice O'Brien") << int(kind);
  }
  // A kind that selects no sheet would leave a workbook without one.
  const std::string out = dir_ / "kind9.xlsx";
  EXPECT_EQ(ExportOne(9, out), -1);
  EXPECT_EQ(ErrorCode(), 1);
  EXPECT_FALSE(std::filesystem::exists(out));
}

TEST_F(Export, AnOldFileIsReplacedAndRefusalsLeaveNoFile) {
  const std::string out = dir_ / "old.xlsx";
  // The old content is plain text, so the file can open as a workbook afterwards only if it was
  // really replaced.
  ASSERT_TRUE(Files().WriteFile(out, "old").ok());
  ASSERT_EQ(ExportOne(1, out), 0) << ErrorMessage();
  EXPECT_TRUE(XlsxReader(out).ok());

  EXPECT_EQ(manager().ExportSingleSummaryObject(nullptr, out, 4, nullptr), -1);
  EXPECT_EQ(ErrorCode(), 1);
  EXPECT_EQ(ErrorMessage(), "数据不存在。");

  // A refused save is a failure with the service's reason.
  EXPECT_EQ(ExportOne(4, dir_ / "missing/one.xlsx"), -1);
  EXPECT_EQ(ErrorCode(), 1);
  // rfind from position 0 tests for a prefix; the reason after it is left open.
  EXPECT_EQ(ErrorMessage().rfind("写文件失败，失败原因：", 0), 0u) << ErrorMessage();
  EXPECT_EQ(manager().ExportSummaryObjects_HZ(summaries_.get(), dir_ / "missing/list.xlsx"), -1);
  EXPECT_EQ(ErrorMessage().rfind("写文件失败，失败原因：", 0), 0u) << ErrorMessage();

  // No template, and a template that is no workbook.
  const std::string folder = dir_ / "templates";
  ASSERT_TRUE(Files().CreateDirs(folder).ok());
  // The empty folder stays in force for the rest of the test, so the cases that need working
  // templates come before this.
  UseTemplates(folder);
  EXPECT_EQ(manager().ExportSummaryObjects_HZ(summaries_.get(), dir_ / "a.xlsx"), -1);
  EXPECT_EQ(ErrorMessage(), "外籍人年度申报(清算)导出模板不存在！");
  EXPECT_EQ(ExportOne(4, dir_ / "b.xlsx"), -1);
  EXPECT_EQ(ErrorMessage(), "外籍人员年度申报(清算)管理导出模板不存在");
  // The template now exists but cannot be opened, which gives code 1000001 and a message naming
  // the method, not the plain missing-template text.
  ASSERT_TRUE(Files().WriteFile(folder + "/外籍人员年度申报(清算)管理.xlsx", "PK broken").ok());
  EXPECT_EQ(ExportOne(4, dir_ / "c.xlsx"), -1);
  EXPECT_EQ(ErrorCode(), 1000001);
  EXPECT_NE(ErrorMessage().find("[TJWRYNDSBTaxManager.ExportSingleSummaryObject]打开模板失败"), std::string::npos)
      << ErrorMessage();
  for (const char* name : {"a.xlsx", "b.xlsx", "c.xlsx"}) EXPECT_FALSE(std::filesystem::exists(dir_ / name)) << name;
}

TEST_F(Export, AMonthThatIsNoNumberFailsTheExport) {
  // Row 5 is June. The failure must come back as an error code with the method's name in front,
  // and leave no partial workbook behind.
  alice_->GetRow(5)->SetMXSDYF("2013x6");
  const std::string out = dir_ / "bad.xlsx";
  EXPECT_EQ(ExportOne(4, out), -1);
  EXPECT_EQ(ErrorCode(), 1000001);
  EXPECT_EQ(ErrorMessage().rfind("[TJWRYNDSBTaxManager.ExportSingleSummaryObject]", 0), 0u) << ErrorMessage();
  EXPECT_FALSE(std::filesystem::exists(out));
}

}  // namespace
}  // namespace kq::test
