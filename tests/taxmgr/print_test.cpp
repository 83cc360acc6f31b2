// The manager's five prints through the host's report service: the data set
// each builds (rows by month, bonus and total rows), its parameters, the PDF
// the service writes (read back with poppler), and the refusals.
#include <filesystem>

#include "kq/base/format.h"
#include "kq/base/prop_value.h"
#include "src/frame/services.h"
#include "tests/host/pdf_text.h"
#include "tests/taxmgr/tax_manager_fixture.h"

namespace kq::test {
namespace {

// Drives each print through the manager and then inspects what the host's report service received
// and wrote. SetUp generates settlements for two taxpayers and points the service at a file in the
// test's directory. A test trims a summary with KeepRows, prints it, and reads the data set
// through Column and Cell, the parameters through Param and the PDF through Text. The data set and
// parameters are those of the latest report, so they must be checked before the next print.
class Print : public TaxManagerTest {
 protected:
  void SetUp() override {
    TaxManagerTest::SetUp();
    ImportStandardCast();
    // N005's name mixes Chinese, Latin and Korean letters, so finding it in the PDF shows that the
    // report's text survives all three scripts.
    Import(host::ImportKind::Taxpayers, "NSRID,XM,ZZLX,ZZHM,GJ,ZTBH,LHSJ\nN005,王小明 Søren 김,2,P005,392,0,2012-05-06\n");
    Import(host::ImportKind::Wages, WageCsv("N005", {"201301", "201303"}, "20000"));
    NewManager();
    summaries_ = Generate({"N001", "N005"});
    ASSERT_EQ(summaries_->GetCount(), 2);
    // The order of the generated summaries is not assumed. Whatever is not N001 becomes wang_,
    // which is unambiguous only because the count was just asserted to be two.
    for (int32_t i = 0; i < 2; ++i)
      (summaries_->GetSummary(i)->GetTaxpayer()->NSRID() == "N001" ? alice_ : wang_) = summaries_->GetSummary(i);
    out_ = dir_ / "report.pdf";
    parts().ui->SetReportOutput(out_);
  }
  // Keeps only the detail rows of the months given ("bonus" for the bonus row).
  void KeepRows(IJWRYNDSBTaxSummaryItem* s, const std::vector<std::string>& months) {
    Ref<IJWRYNDSBTaxDetailItems> rows = s->GetDetailItems();
    // Walks backwards so that a deletion moves only rows already visited.
    for (int32_t i = rows->GetCount() - 1; i >= 0; --i) {
      Ref<IJWRYNDSBTaxDetailItem> d = rows->GetDetail(i);
      // The bonus row is recognised by its SDXM because it carries a month too. Keyed by month, it
      // would be kept or dropped together with that month's wage row.
      const std::string key = d->GetSDXM() == SDXMDict()->BonusCode() ? "bonus" : d->GetMXSDYF();
      if (std::find(months.begin(), months.end(), key) == months.end()) rows->Delete(i);
    }
  }
  // Null until a print has handed a data set to the service. The pointer is borrowed, so don't
  // keep it across prints.
  IPrintDataSet* Data() { return parts().ui->LastReportData().get(); }
  std::string Cell(int32_t row, const std::string& field) {
    return Data()->Text(row, Data()->FieldIndex(field));
  }
  std::vector<std::string> Column(const std::string& field) {
    std::vector<std::string> out;
    for (int32_t r = 0; r < Data()->RecordCount(); ++r) out.push_back(Cell(r, field));
    return out;
  }
  std::string Param(const std::string& name) { return parts().ui->LastReportParams()->Value(name); }
  // The PDF's text without the spaces pdftotext puts between columns.
  std::string Text() {
    std::string t = PdfText(out_);
    // Expected strings must therefore be written without spaces too: "王小明 Søren 김" is searched for
    // as "王小明Søren김".
    std::erase(t, ' ');
    return t;
  }

  Ref<IJWRYNDSBTaxSummaryItems> summaries_;
  Ref<IJWRYNDSBTaxSummaryItem> alice_, wang_;
  std::string out_;
  // Days of each month of 2013, January first, 365 in total.
  const std::vector<int32_t> days_ = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
};

TEST_F(Print, TheSummaryListHasOneRowPerSummaryAndWhoPrintedIt) {
  ASSERT_EQ(manager().PrintObjects_HZ(summaries_.get(), nullptr), 0) << ErrorMessage();
  EXPECT_EQ(ErrorCode(), 0);
  EXPECT_EQ(Column("XH"), (std::vector<std::string>{"1", "2"}));
  EXPECT_EQ(Data()->FieldWidth(Data()->FieldIndex("XH")), 16);
  EXPECT_EQ(Data()->FieldWidth(Data()->FieldIndex("BBLB")), 32);
  EXPECT_EQ(Data()->FieldWidth(Data()->FieldIndex("XM")), 64);
  EXPECT_EQ(Column("BBLB"), (std::vector<std::string>{"年度清算", "年度清算"}));
  // The list's row order is not fixed here either, so the row is found by name.
  const int32_t wangRow = Cell(0, "XM") == wang_->GetTaxpayer()->XM() ? 0 : 1;
  EXPECT_EQ(Cell(wangRow, "ZZLX"), "外国护照");
  EXPECT_EQ(Cell(wangRow, "GJ"), "日本");
  EXPECT_EQ(Cell(wangRow, "LHSJ"), "2012-05-06");
  EXPECT_EQ(Param("ReportTitle"), "外籍人年度申报(清算)管理列表");
  EXPECT_EQ(Param("date").size(), 10u);
  EXPECT_EQ(PdfPages(out_), 1);
  const std::string text = Text();
  EXPECT_NE(text.find("外籍人年度申报(清算)管理列表"), std::string::npos) << text;
  EXPECT_NE(text.find("王小明Søren김"), std::string::npos) << text;
}

TEST_F(Print, MonthRowsComeOnlyForMonthsWithWageRows) {
  KeepRows(wang_.get(), {"201301", "201303", "bonus"});
  // days_ is const and shared by the tests, so the change is made to a copy.
  std::vector<int32_t> days = days_;
  days[1] = 29;  // a month without a row still counts in the total
  ASSERT_EQ(manager().PrintObjects_JNGZ(wang_.get(), days, nullptr), 0) << ErrorMessage();
  EXPECT_EQ(Column("SDYF"), (std::vector<std::string>{"一月", "三月", "合计"}));
  // The total sums the days passed in, not the rows shown: 365 with February raised from 28 to 29
  // gives 366, while the two visible rows add up to 62.
  EXPECT_EQ(Column("DYTS"), (std::vector<std::string>{"31", "31", "366"}));
  EXPECT_EQ(Param("ReportTitle"), "境内工作期间申报表");
  EXPECT_EQ(Param("xm"), "王小明 Søren 김");
  EXPECT_EQ(Param("lhsj"), "20120506");
  EXPECT_EQ(Param("sfgg"), "否");
  EXPECT_EQ(Param("gj"), "日本");
  const std::string text = Text();
  EXPECT_NE(text.find("境内工作期间申报表"), std::string::npos) << text;
  EXPECT_NE(text.find("王小明Søren김"), std::string::npos) << text;
  EXPECT_NE(text.find("366"), std::string::npos) << text;
}

TEST_F(Print, TwoRowsOfOneMonthAreTwoRowsAndBothCount) {
  KeepRows(alice_.get(), {"201301", "201302", "bonus"});
  Ref<IJWRYNDSBTaxDetailItem> feb = alice_->GetDetailItems()->RetItem("201302", SDXMDict()->WageCode());
  ASSERT_TRUE(feb);
  // Moves February's row into January, so the form must list rows one by one instead of merging
  // them by month.
  feb->SetMXSDYF("201301");
  feb->SetZFBT(Currency::FromDouble(1234.5));
  ASSERT_EQ(manager().PrintSummaryObjects_MSSD(alice_.get(), days_, nullptr), 0) << ErrorMessage();
  EXPECT_EQ(Column("SDYF"), (std::vector<std::string>{"一月", "一月", "合计"}));
  EXPECT_EQ(Cell(1, "ZFBT"), "1234.5");
  // The expected total runs over every remaining detail row, the bonus row included, although this
  // form gives the bonus no line of its own.
  Currency sum;
  for (int32_t i = 0; i < alice_->GetDetailItems()->GetCount(); ++i)
    sum = sum + alice_->GetDetailItems()->GetDetail(i)->GetZFBT();
  EXPECT_EQ(Cell(2, "ZFBT"), PropValueText(PropValue(sum)));
  // A row's total is its nine allowances.
  Currency row;
  for (const char* f : {"ZFBT", "HSBT", "XYF", "BQF", "CCBT", "TQF", "YYPXF", "ZNJYFBT", "QTFY"})
    row = row + TextToAmount(Cell(1, f));
  EXPECT_EQ(Cell(1, "DYHJ"), PropValueText(PropValue(row)));
}

TEST_F(Print, TheBonusHasItsOwnRowOnTheWageAndSettlementForms) {
  KeepRows(alice_.get(), {"201301", "201302", "bonus"});
  // 12 is the bonus row's fixed slot, not its position in the list: it is still found there after
  // KeepRows has removed most of the thirteen rows.
  Ref<IJWRYNDSBTaxDetailItem> bonus = alice_->GetRow(12);
  ASSERT_TRUE(bonus);
  ASSERT_EQ(manager().PrintSummaryObjects_GZXJ(alice_.get(), days_, nullptr), 0) << ErrorMessage();
  // On this form the bonus and total rows leave SDYF empty and are told apart by SDXM; the
  // settlement form below puts their names into SDYF instead.
  EXPECT_EQ(Column("SDYF"), (std::vector<std::string>{"一月", "二月", "", ""}));
  EXPECT_EQ(Column("SDXM"), (std::vector<std::string>{"工资薪金所得", "工资薪金所得", "全年一次性奖金收入", "合计"}));
  // The grand total is domestic plus foreign income, JNSD + JWSD, over all rows with the bonus
  // counted in.
  Currency all;
  for (int32_t i = 0; i < alice_->GetDetailItems()->GetCount(); ++i) {
    Ref<IJWRYNDSBTaxDetailItem> d = alice_->GetDetailItems()->GetDetail(i);
    all = all + d->GetJNSD() + d->GetJWSD();
  }
  EXPECT_EQ(Cell(3, "GZXJSDZE"), PropValueText(PropValue(all)));

  alice_->SetZHNS(1);
  ASSERT_EQ(manager().PrintSummaryObjects_GRSD(alice_.get(), days_, nullptr), 0) << ErrorMessage();
  EXPECT_EQ(Column("SDYF"), (std::vector<std::string>{"一月", "二月", "全年一次性奖金", "合计"}));
  // The month the bonus was paid in belongs to the bonus row alone; wage and total rows show a
  // star.
  EXPECT_EQ(Column("QNJJFFYF"), (std::vector<std::string>{"*", "*", "二月", "*"}));
  // A bonus has no working days, and its cell stays blank instead of taking a star.
  EXPECT_EQ(Cell(2, "DYJNGZTS"), "");
  EXPECT_EQ(Cell(2, "JCFY"), FormatAmount(bonus->GetMSXMHJ()));
  // Modes, rates and per-row deductions have no meaningful sum, so the total row stars them.
  for (const char* star : {"SKFDFS", "GZFDSKJEHBL", "JCFY", "YXLZJZBL", "SL", "SSKCS"}) EXPECT_EQ(Cell(3, star), "*") << star;
  EXPECT_EQ(Cell(0, "SKFDFS"), "含税");
  EXPECT_EQ(Data()->FieldCount(), 23);
  EXPECT_EQ(Param("ReportTitle"), "个人所得税清算申报表");
  EXPECT_EQ(Param("zhns"), FormulaDict()->CodeToName("1"));
  const std::string text = Text();
  EXPECT_NE(text.find("个人所得税清算申报表"), std::string::npos) << text;
  EXPECT_NE(text.find("Alice"), std::string::npos) << text;
  EXPECT_NE(text.find("合计"), std::string::npos) << text;

  // A bonus row without a month.
  bonus->SetMXSDYF("2013无");
  ASSERT_EQ(manager().PrintSummaryObjects_GRSD(alice_.get(), days_, nullptr), 0) << ErrorMessage();
  EXPECT_EQ(Cell(2, "QNJJFFYF"), "");
  // With no readable month the bonus's deduction prints as zero, where the print above showed the
  // row's MSXMHJ.
  EXPECT_EQ(Cell(2, "JCFY"), "0.00");
}

TEST_F(Print, NothingToPrintAndRefusalsSayWhy) {
  EXPECT_EQ(manager().PrintObjects_HZ(manager().NewSummaryItems().get(), nullptr), -1);
  EXPECT_EQ(ErrorCode(), 1);
  EXPECT_EQ(ErrorMessage(), "没有可处理的数据！");
  EXPECT_EQ(manager().PrintObjects_HZ(nullptr, nullptr), -1);
  Ref<IJWRYNDSBTaxSummaryItem> empty = manager().NewSummaryItem();
  // These four share one signature and can run through a table of member pointers; PrintObjects_HZ
  // takes a collection and is tested separately above.
  for (auto print : {&IJWRYNDSBTaxManager::PrintObjects_JNGZ, &IJWRYNDSBTaxManager::PrintSummaryObjects_GZXJ,
                     &IJWRYNDSBTaxManager::PrintSummaryObjects_MSSD, &IJWRYNDSBTaxManager::PrintSummaryObjects_GRSD}) {
    EXPECT_EQ((manager().*print)(empty.get(), days_, nullptr), -1);
    EXPECT_EQ(ErrorMessage(), "没有可处理的数据！");
    EXPECT_EQ((manager().*print)(nullptr, days_, nullptr), -1);
    EXPECT_EQ(ErrorCode(), 1);
  }
  // This holds because nothing has been printed in this test so far: a refusal for lack of data
  // comes before the report service is reached.
  EXPECT_FALSE(Data()) << "no data set was handed over";
  EXPECT_FALSE(std::filesystem::exists(out_));

  // alice_ has rows to print, so the refusal comes from the day list, which has two entries
  // instead of twelve.
  EXPECT_EQ(manager().PrintObjects_JNGZ(alice_.get(), {31, 28}, nullptr), -1);
  EXPECT_EQ(ErrorCode(), 1);

  // The report service's refusal is the operation's, with its text.
  parts().ui->SetReportOutput(dir_ / "no-such-folder/report.pdf");
  EXPECT_EQ(manager().PrintSummaryObjects_GRSD(alice_.get(), days_, nullptr), -1);
  // The code is the report service's own, unlike the 1 the manager gives for its own refusals.
  EXPECT_EQ(ErrorCode(), 2002024);
  EXPECT_FALSE(ErrorMessage().empty());
  parts().ui->SetReportOutput("");
  EXPECT_EQ(manager().PrintObjects_HZ(summaries_.get(), nullptr), -1);
  EXPECT_EQ(ErrorCode(), 2002024);
  EXPECT_EQ(ErrorMessage(), "没有指定报表输出文件。");
}

}  // namespace
}  // namespace kq::test
