// The host's spreadsheet service over the templates the build made: cells
// keep the template's styles, numbers go in as numbers where the template's
// cell is numeric, sheets are removed with their parts, and a save is whole
// or not there.
#include <gtest/gtest.h>

#include <filesystem>

#include "host/excel_service.h"
#include "kq/base/faulty_files.h"
#include "tests/host/temp_dir.h"
#include "tests/host/xlsx_reader.h"

namespace kq::test {
namespace {

// Opens built templates through IExcelService, changes cells or sheets, saves into a temporary
// folder and mostly checks the result with XlsxReader, so the checks rest on the saved file and
// not on what the service holds in memory. The calls go in order: Prepare, Open, cells reached
// through Sheets, then SaveAs. Sheets, columns and rows count from 0, and a cell is named by its
// column before its row. Failures come back as false or an empty Ref, and the tests read the
// reason of a failed Open or SaveAs from LastErrorText.
const std::string kTemplates = std::string(KQ_WORKBOOK_DIR) + "/";
const std::string kSummaryBook = kTemplates + "外籍人员年度申报(清算)管理.xls";
const std::string kListBook = kTemplates + "外籍人年度申报(清算)导出.xls";

class ExcelServiceTest : public ::testing::Test {
 protected:
  // The service with the template open (the module's ".xls" name).
  Ref<IExcelService> Opened(const std::string& path) {
    Ref<IExcelService> excel = MakeRef<host::ExcelService>();
    excel->Prepare();
    // EXPECT and not ASSERT, because a fatal assertion returns without a value and would not
    // compile in a function that returns the service. After a failed open the test therefore goes
    // on, already marked as failed.
    EXPECT_TRUE(excel->Open(path)) << excel->LastErrorText();
    return excel;
  }
  void Put(IExcelService* excel, int sheet, int column, int row, const std::string& text) {
    Ref<IExcelSheet> s = excel->Sheets()->Sheet(sheet);
    // A failed ASSERT leaves only this helper; the calling test carries on with its next line.
    ASSERT_TRUE(s);
    Ref<IExcelCell> cell = s->Cells()->Cell(column, row);
    ASSERT_TRUE(cell);
    cell->SetText(text);
  }
  TempDir dir_;
};

TEST_F(ExcelServiceTest, CellsKeepTheTemplatesStyleAndNumbersStayNumbers) {
  Ref<IExcelService> excel = Opened(kSummaryBook);
  Put(excel.get(), 1, 3, 6, "1234.50");       // an amount cell of the wage sheet
  Put(excel.get(), 1, 1, 1, "年度清算");       // a header value cell
  Put(excel.get(), 1, 3, 7, "not a number");  // text in a numeric cell stays text
  Put(excel.get(), 0, 1, 10, "31");           // a day count
  Put(excel.get(), 3, 30, 40, "outside");     // a cell the template does not have
  const std::string out = dir_ / "one.xlsx";
  ASSERT_TRUE(excel->SaveAs(out)) << excel->LastErrorText();

  XlsxReader book(out);
  ASSERT_TRUE(book.ok());
  EXPECT_EQ(book.SheetNames(), (std::vector<std::string>{"境内工作期间", "工资薪金", "免税所得", "税款计算"}));
  EXPECT_TRUE(book.At(1, 3, 6).number);
  // The trailing zero survives: the cell is numeric and still reads 1234.50, not 1234.5.
  EXPECT_EQ(book.Text(1, 3, 6), "1234.50");
  EXPECT_EQ(book.NumberFormat(1, 3, 6), "0.00");
  EXPECT_FALSE(book.At(1, 3, 7).number);
  EXPECT_EQ(book.Text(1, 3, 7), "not a number");
  // Falling back to text changes the kind of the cell but not its style, so the numeric format is
  // still there.
  EXPECT_EQ(book.NumberFormat(1, 3, 7), "0.00");
  EXPECT_EQ(book.Text(1, 1, 1), "年度清算");
  EXPECT_FALSE(book.At(1, 1, 1).number);
  EXPECT_TRUE(book.At(0, 1, 10).number);
  EXPECT_EQ(book.NumberFormat(0, 1, 10), "0.0");
  EXPECT_EQ(book.Text(3, 30, 40), "outside");
  // The template's own content is all still there.
  XlsxReader original(kTemplates + "外籍人员年度申报(清算)管理.xlsx");
  // The service was given this template under its .xls name; the reader opens the .xlsx file
  // itself.
  ASSERT_TRUE(original.ok());
  EXPECT_EQ(book.Text(1, 0, 0), original.Text(1, 0, 0));
  EXPECT_EQ(book.Text(1, 0, 0), "工资薪金所得确认书");
  EXPECT_EQ(book.Text(0, 0, 21), "十二月");
  EXPECT_EQ(book.Merges(1), original.Merges(1));
  // Nothing was written to row 8, so its style must come through the save equal to the template's.
  EXPECT_EQ(book.At(1, 3, 8).style, original.At(1, 3, 8).style);
}

TEST_F(ExcelServiceTest, AListCellTakesItsColumnsStyle) {
  Ref<IExcelService> excel = Opened(kTemplates + "缴款批次查询.xls");
  // The same text goes into two columns of one row. Column 3 has a numeric format, so the cell
  // becomes a number shown as 0.00; in column 2 it stays text.
  Put(excel.get(), 0, 3, 5, "12.30");
  Put(excel.get(), 0, 2, 5, "12.30");
  const std::string out = dir_ / "pc.xlsx";
  ASSERT_TRUE(excel->SaveAs(out));
  XlsxReader book(out);
  ASSERT_TRUE(book.ok());
  EXPECT_TRUE(book.At(0, 3, 5).number);
  EXPECT_EQ(book.NumberFormat(0, 3, 5), "0.00");
  EXPECT_FALSE(book.At(0, 2, 5).number);
  EXPECT_EQ(book.Text(0, 0, 0), "序号");
}

TEST_F(ExcelServiceTest, RemovedSheetsLeaveWithTheirParts) {
  Ref<IExcelService> excel = Opened(kSummaryBook);
  Ref<IExcelSheets> sheets = excel->Sheets();
  ASSERT_EQ(sheets->Count(), 4);
  // Highest index first, since a removal moves the later sheets down. With 3 and 2 gone, removing
  // 0 leaves the sheet that was at 1, and it is at index 0 from then on.
  for (int k : {3, 2, 0}) EXPECT_TRUE(sheets->Remove(k));
  EXPECT_EQ(sheets->Count(), 1);
  EXPECT_FALSE(sheets->Remove(0)) << "a workbook keeps its last sheet";
  EXPECT_TRUE(sheets->Remove(7)) << "nothing outside the list";
  Put(excel.get(), 0, 3, 6, "5");
  const std::string out = dir_ / "wage.xlsx";
  ASSERT_TRUE(excel->SaveAs(out));
  XlsxReader book(out);
  ASSERT_TRUE(book.ok());
  EXPECT_EQ(book.SheetNames(), std::vector<std::string>{"工资薪金"});
  EXPECT_EQ(book.Text(0, 3, 6), "5");
  // The part keeps the name it had as second sheet, although it is now the only one; parts are not
  // renumbered.
  EXPECT_TRUE(book.HasPart("xl/worksheets/sheet2.xml"));
  for (const char* gone : {"xl/worksheets/sheet1.xml", "xl/worksheets/sheet3.xml", "xl/worksheets/sheet4.xml"})
    EXPECT_FALSE(book.HasPart(gone)) << gone;
}

TEST_F(ExcelServiceTest, XlsNamesAreTheHostsXlsxWorkbooks) {
  Ref<IExcelService> excel = Opened(kListBook);
  // The .xls ending is replaced in the name of the written file, so a caller that looks for the
  // path it passed finds nothing there.
  ASSERT_TRUE(excel->SaveAs(dir_ / "list.xls"));
  EXPECT_TRUE(std::filesystem::exists(dir_ / "list.xlsx"));
  EXPECT_FALSE(std::filesystem::exists(dir_ / "list.xls"));
  EXPECT_EQ(XlsxReader(dir_ / "list.xlsx").Text(0, 0, 0), "外籍人年度申报(清算)管理列表");
}

TEST_F(ExcelServiceTest, BadTemplatesAndRefusedSavesSayWhy) {
  Ref<IExcelService> excel = MakeRef<host::ExcelService>();
  excel->Prepare();
  EXPECT_FALSE(excel->Open(dir_ / "missing.xlsx"));
  EXPECT_NE(excel->LastErrorText().find("missing.xlsx"), std::string::npos) << excel->LastErrorText();
  // After a failed open there is no workbook: Sheets gives an empty Ref, and a save is refused.
  EXPECT_FALSE(excel->Sheets());
  EXPECT_FALSE(excel->SaveAs(dir_ / "none.xlsx"));

  // A zip that is no workbook, and a text that is no zip.
  const std::string notZip = dir_ / "text.xlsx";
  ASSERT_TRUE(Files().WriteFile(notZip, "plain text").ok());
  EXPECT_FALSE(excel->Open(notZip));
  EXPECT_NE(excel->LastErrorText().find("不正确"), std::string::npos) << excel->LastErrorText();

  excel = Opened(kListBook);
  // The save does not create a missing folder, it fails and leaves an error text.
  EXPECT_FALSE(excel->SaveAs(dir_ / "no-such-folder/out.xlsx"));
  EXPECT_FALSE(excel->LastErrorText().empty());
  // This workbook has a single sheet, so index 1 is already past the end.
  EXPECT_FALSE(excel->Sheets()->Sheet(1));
  EXPECT_FALSE(excel->Sheets()->Sheet(0)->Cells()->Cell(-1, 0));
}

TEST_F(ExcelServiceTest, AFailedWriteLeavesTheOldFileOrNone) {
  const std::string out = dir_ / "kept.xlsx";
  ASSERT_TRUE(Files().WriteFile(out, "old").ok());
  // Round k makes the k-th file operation fail. When a save finishes without reaching its k-th
  // operation, the fault has not fired, the save must have succeeded and the loop ends.
  for (int k = 1; k <= 3; ++k) {
    Ref<IExcelService> excel = Opened(kListBook);
    // Set up after the template is open, so that opening it does not use up the count and the
    // fault falls within the save.
    FaultyFiles faulty;
    faulty.FailAt(k);
    const bool saved = excel->SaveAs(out);
    if (!faulty.Fired()) {
      EXPECT_TRUE(saved);
      break;
    }
    EXPECT_FALSE(saved) << k;
    std::string bytes;
    // Read through RealFiles because the faulty files are still in scope here.
    ASSERT_TRUE(RealFiles().ReadFile(out, &bytes).ok());
    EXPECT_EQ(bytes, "old") << k;
  }
  size_t files = 0;
  for (const auto& e : std::filesystem::directory_iterator(dir_.path())) files += e.is_regular_file();
  // Counts regular files after failed and successful rounds alike: only kept.xlsx may be there,
  // whether it holds the old text or a new workbook.
  EXPECT_EQ(files, 1u) << "no temporary left behind";
}

}  // namespace
}  // namespace kq::test
