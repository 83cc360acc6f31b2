// The host's report service: a data set and its parameters rendered with the
// layout files as an A4 PDF, read back through poppler: the title, the
// person's header, the captions on every page, the totals, the page numbers;
// and a clear refusal, with no file, for a bad layout or output.
#include <gtest/gtest.h>

#include <filesystem>

#include "host/print_data_set.h"
#include "host/report_layout.h"
#include "host/report_pdf.h"
#include "host/ui_service.h"
#include "kq/base/faulty_files.h"
#include "kq/base/file_system.h"
#include "kq/base/format.h"
#include "tests/host/pdf_text.h"
#include "tests/host/temp_dir.h"

namespace kq::test {
namespace {

// Ends in a slash, so a report's name and extension can be appended directly; the folder comes
// from the build as a string macro.
const std::string kLayouts = std::string(KQ_SOURCE_DATA_DIR) + "/templates/";

// GoogleTest builds a new fixture for each test, so each starts with its own temporary folder. The
// file counts below rely on that: whatever lies in the folder was put there by the same test.
class ReportPdf : public ::testing::Test {
 protected:
  // The summary list's data set with n rows and a totals row.
  Ref<IPrintDataSet> ListData(int n) {
    Ref<IPrintDataSet> data = MakeRef<host::PrintDataSet>();
    // Fields have to be declared before the first Append, as the data set refuses them once it has
    // rows. The set must cover the fields that rpt_JWRYNDSBHZDY names, or writing the report
    // fails.
    for (const char* f : {"XH", "BBLB", "SBND", "XM", "ZZLX", "ZZHM", "GJ", "LHSJ"})
      EXPECT_TRUE(data->AddTextField(f, 64));
    for (int i = 1; i <= n; ++i) {
      data->Append();
      EXPECT_TRUE(data->SetFieldText("XH", std::to_string(i)));
      // The first name mixes Chinese, Latin with ø and Korean, so one cell shows whether all three
      // scripts survive into the PDF's text. The others are numbered so that a single row can be
      // searched for.
      EXPECT_TRUE(data->SetFieldText("XM", i == 1 ? "王小明 Søren 김민준" : Format("Person %d", i)));
      EXPECT_TRUE(data->SetFieldText("BBLB", "年度清算"));
      data->Post();
    }
    // The totals are an ordinary last row, told apart only by what its cells hold, so
    // ListData(120) has 121 rows.
    data->Append();
    EXPECT_TRUE(data->SetFieldText("BBLB", "合计"));
    EXPECT_TRUE(data->SetFieldText("SBND", "12345.67"));
    data->Post();
    return data;
  }
  Ref<INameValueList> Params() {
    Ref<INameValueList> p = MakeRef<host::NameValueList>();
    p->SetValue("ReportTitle", "外籍人年度申报(清算)管理列表");
    p->SetValue("dyr", "张会计");
    p->SetValue("date", "2014-03-31");
    return p;
  }
  // Uses EXPECT because GoogleTest's ASSERT macros need a function returning void. A failed load
  // therefore marks the test as failed but still returns the layout, and the caller carries on
  // with it.
  host::ReportLayout Layout(const std::string& report) {
    host::ReportLayout layout;
    const Status s = host::LoadReportLayout(kLayouts + report + ".rav", kLayouts + report + ".xml",
                                            kLayouts + "PrinterSet.xml", &layout);
    EXPECT_TRUE(s.ok()) << s.text();
    return layout;
  }
  size_t FilesIn(const std::string& dir) {
    size_t n = 0;
    // Adds 1 for a regular file and 0 for anything else; subfolders are not entered.
    for (const auto& e : std::filesystem::directory_iterator(dir)) n += e.is_regular_file();
    return n;
  }
  TempDir dir_;
};

TEST_F(ReportPdf, ALongListBreaksIntoNumberedPagesWithTheCaptionsOnEach) {
  const std::string out = dir_ / "list.pdf";
  host::ReportPages pages;
  const Status s = host::WriteReportPdf(Layout("rpt_JWRYNDSBHZDY"), ListData(120).get(), Params().get(), out, &pages);
  ASSERT_TRUE(s.ok()) << s.text();
  // With a single page the checks for repeated captions and numbering would prove nothing about
  // page breaks.
  ASSERT_GE(pages.pages, 2);
  // The writer's own count is compared with the one poppler reads from the finished file.
  EXPECT_EQ(PdfPages(out), pages.pages);
  for (int p = 1; p <= pages.pages; ++p) {
    const std::string text = PdfText(out, p);
    EXPECT_NE(text.find("外籍人年度申报(清算)管理列表"), std::string::npos) << p;
    EXPECT_NE(text.find("证照号码"), std::string::npos) << "captions on page " << p;
    // (pdftotext leaves out the spaces between Chinese and digits)
    EXPECT_NE(text.find(Format("第%d页共%d页", p, pages.pages)), std::string::npos) << p;
    EXPECT_NE(text.find("打印人：张会计"), std::string::npos) << p;
  }
  const std::string first = PdfText(out, 1);
  EXPECT_NE(first.find("王小明 Søren 김민준"), std::string::npos) << first;
  const std::string last = PdfText(out, pages.pages);
  EXPECT_NE(last.find("Person 120"), std::string::npos);
  EXPECT_NE(last.find("合计"), std::string::npos);
  EXPECT_NE(last.find("12345.67"), std::string::npos);
  // Every row is on exactly one page.
  const std::string all = PdfText(out);
  // The search is by substring, so a sampled name must not begin a longer one: "Person 12" would
  // also be found in "Person 120". None of these four numbers starts another number up to 120.
  for (int i : {37, 64, 99, 119}) {
    const std::string name = Format("Person %d", i);
    const size_t at = all.find(name);
    ASSERT_NE(at, std::string::npos) << i;
    EXPECT_EQ(all.find(name, at + 1), std::string::npos) << i;
  }
}

TEST_F(ReportPdf, EveryLayoutOfTheModuleLoads) {
  for (const char* report : {"rpt_JWRYNDSBHZDY", "rpt_JWRYNDSBJNGZ", "rpt_JWRYNDSBGZXJ", "rpt_JWRYNDSBMSSD",
                             "rpt_JWRYNDSBGRSD"}) {
    const host::ReportLayout layout = Layout(report);
    EXPECT_FALSE(layout.columns.empty()) << report;
  }
  EXPECT_EQ(Layout("rpt_JWRYNDSBGRSD").columns.size(), 23u);
  EXPECT_TRUE(Layout("rpt_JWRYNDSBGRSD").landscape);
}

TEST_F(ReportPdf, ABadLayoutOrOutputIsRefusedAndLeavesNoFile) {
  host::ReportLayout layout;
  Status s = host::LoadReportLayout(dir_ / "none.rav", kLayouts + "rpt_JWRYNDSBHZDY.xml", kLayouts + "PrinterSet.xml",
                                    &layout);
  EXPECT_FALSE(s.ok());
  EXPECT_NE(s.text().find("报表格式文件不存在"), std::string::npos) << s.text();
  // Well-formed XML whose column has nothing but a caption, so the refusal concerns its content;
  // broken.rav below fails earlier, as its tag is never closed.
  ASSERT_TRUE(Files().WriteFile(dir_ / "bad.xml", "<layout><column caption=\"x\"/></layout>").ok());
  s = host::LoadReportLayout(kLayouts + "rpt_JWRYNDSBHZDY.rav", dir_ / "bad.xml", kLayouts + "PrinterSet.xml", &layout);
  EXPECT_FALSE(s.ok());
  EXPECT_NE(s.text().find("bad.xml"), std::string::npos) << s.text();
  ASSERT_TRUE(Files().WriteFile(dir_ / "broken.rav", "<report").ok());
  s = host::LoadReportLayout(dir_ / "broken.rav", kLayouts + "rpt_JWRYNDSBHZDY.xml", kLayouts + "PrinterSet.xml",
                             &layout);
  EXPECT_FALSE(s.ok());

  // A field the layout names that the data set lacks.
  Ref<IPrintDataSet> narrow = MakeRef<host::PrintDataSet>();
  // Only XH is there, so the error has to name a missing field, here BBLB.
  ASSERT_TRUE(narrow->AddTextField("XH", 16));
  const std::string out = dir_ / "out.pdf";
  s = host::WriteReportPdf(Layout("rpt_JWRYNDSBHZDY"), narrow.get(), Params().get(), out);
  EXPECT_FALSE(s.ok());
  EXPECT_NE(s.text().find("BBLB"), std::string::npos) << s.text();
  // A folder that is not there.
  s = host::WriteReportPdf(Layout("rpt_JWRYNDSBHZDY"), ListData(3).get(), Params().get(), dir_ / "no/out.pdf");
  EXPECT_FALSE(s.ok());
  EXPECT_FALSE(std::filesystem::exists(out));
  // Counting the files also catches a leftover under a temporary name, which the check of out.pdf
  // alone would miss.
  EXPECT_EQ(FilesIn(dir_.path()), 2u) << "only the two bad layouts";
}

TEST_F(ReportPdf, AFailedWriteLeavesTheOldReportOrNone) {
  const std::string out = dir_ / "kept.pdf";
  ASSERT_TRUE(Files().WriteFile(out, "old").ok());
  const host::ReportLayout layout = Layout("rpt_JWRYNDSBHZDY");
  Ref<IPrintDataSet> data = ListData(5);
  int operations = 0;
  {
    // With no failure set, this run only counts the file operations of a complete write. The last
    // three positions tested below are derived from that count, so they stay right when the number
    // of written pieces changes.
    FaultyFiles counting;
    ASSERT_TRUE(host::WriteReportPdf(layout, data.get(), Params().get(), dir_ / "count.pdf").ok());
    operations = counting.Count();
    // Removed so that kept.pdf is the only file left, which the count of 1 in the loop depends on.
    ASSERT_TRUE(RealFiles().Remove(dir_ / "count.pdf").ok());
  }
  // The temporary name, its opening, the first and the last pieces, the
  // close and the rename.
  for (int k : {1, 2, 3, operations - 2, operations - 1, operations}) {
    // A new object for each k, so that counting starts again and k means the k-th operation of
    // this write.
    FaultyFiles faulty;
    faulty.FailAt(k);
    const Status s = host::WriteReportPdf(layout, data.get(), Params().get(), out);
    // Without this, a k that was never reached would look like a fault that was handled.
    ASSERT_TRUE(faulty.Fired()) << k;
    EXPECT_FALSE(s.ok()) << k;
    std::string bytes;
    // Read through RealFiles because the faulty one is still in force in this scope.
    ASSERT_TRUE(RealFiles().ReadFile(out, &bytes).ok());
    EXPECT_EQ(bytes, "old") << k;
    EXPECT_EQ(FilesIn(dir_.path()), 1u) << k;
  }
  ASSERT_TRUE(host::WriteReportPdf(layout, data.get(), Params().get(), out).ok());
  // PdfPages gives 0 for the old text, which is no PDF, so at least 1 shows that the file was
  // replaced.
  EXPECT_GE(PdfPages(out), 1);
}

TEST_F(ReportPdf, TheServiceRefusesWithoutAnOutputAndWritesWhereItIsTold) {
  host::UIService ui(nullptr);
  std::string error;
  const std::string rav = kLayouts + "rpt_JWRYNDSBHZDY.rav", xml = kLayouts + "rpt_JWRYNDSBHZDY.xml",
                    printer = kLayouts + "PrinterSet.xml";
  // No output has been set yet, so the call must fail even though its layout files and data are
  // good.
  EXPECT_FALSE(ui.PrintReport(rav, xml, printer, 1, 1, 0, ListData(2).get(), Params().get(), error, nullptr));
  EXPECT_EQ(error, "没有指定报表输出文件。");
  ui.SetReportOutput(dir_ / "r.pdf");
  ASSERT_TRUE(ui.PrintReport(rav, xml, printer, 1, 1, 0, ListData(2).get(), Params().get(), error, nullptr)) << error;
  // Two rows and the totals row fit on one page.
  EXPECT_EQ(ui.LastReportPages(), 1);
  EXPECT_EQ(PdfPages(dir_ / "r.pdf"), 1);
  // The output set above still applies, so the missing layout is the only reason to refuse.
  EXPECT_FALSE(ui.PrintReport(dir_ / "x.rav", xml, printer, 1, 1, 0, ListData(2).get(), Params().get(), error, nullptr));
  EXPECT_NE(error.find("x.rav"), std::string::npos);
}

TEST_F(ReportPdf, TheDataSetKeepsItsFieldsAndRows) {
  host::PrintDataSet data;
  EXPECT_TRUE(data.AddTextField("SDYF", 16));
  // Differs from the first name in case only, so names are compared without regard to it.
  EXPECT_FALSE(data.AddTextField("sdyf", 16)) << "one field per name";
  EXPECT_FALSE(data.SetFieldText("SDYF", "x")) << "no row being made";
  data.Append();
  EXPECT_FALSE(data.SetFieldText("NONE", "x"));
  // Much longer than the declared 16: the width is kept as a property of the field and does not
  // cut the text.
  EXPECT_TRUE(data.SetFieldText("SDYF", std::string(100, 'a')));
  data.Post();
  EXPECT_FALSE(data.AddTextField("LATE", 16)) << "fields come before rows";
  EXPECT_EQ(data.RecordCount(), 1);
  EXPECT_EQ(data.Text(0, 0), std::string(100, 'a')) << "a text is kept whole";
  EXPECT_EQ(data.FieldWidth(0), 16);
  // Index 1 is past the only row and field stored; the answer is an empty text, not a failure.
  EXPECT_EQ(data.Text(1, 0), "");
}

}  // namespace
}  // namespace kq::test
