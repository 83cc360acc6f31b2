// CSV import of taxpayers and monthly returns: good files, bad rows named by
// line and field with nothing stored, quoted fields.
#include <gtest/gtest.h>

#include <fstream>

#include "host/csv_import.h"
#include "host/csv_reader.h"
#include "register_fixture.h"

namespace kq::host {
namespace {

TEST(CsvReaderTest, QuotedFieldsKeepCommasQuotesAndLineBreaks) {
  const std::string text =
      "\xEF\xBB\xBF" "a,b,c\r\n"
      "\"Smith, John\",\"say \"\"hi\"\"\",\"two\nlines\"\r\n"
      ",,\n"
      "王小明,,\"\"\n"
      "last,row,x";
  std::vector<CsvRecord> r = ParseCsv(text);
  ASSERT_EQ(r.size(), 4u);
  EXPECT_EQ(r[0].fields, (std::vector<std::string>{"a", "b", "c"}));
  EXPECT_EQ(r[1].fields, (std::vector<std::string>{"Smith, John", "say \"hi\"", "two\nlines"}));
  EXPECT_EQ(r[1].line, 2);
  EXPECT_EQ(r[2].fields, (std::vector<std::string>{"王小明", "", ""}));
  EXPECT_EQ(r[2].line, 5);  // after the two lines of row 2 and an empty line
  EXPECT_EQ(r[3].line, 6);
}

TEST(CsvReaderTest, BrokenQuotingIsReportedAtItsLine) {
  const std::pair<const char*, int> cases[] = {{"a,b\n\"open,field\nmore\n", 2}, {"a,b\nx\"y,z\n", 2},
                                               {"a\n\"q\"x\n", 2}};
  for (auto [text, line] : cases) {
    try {
      ParseCsv(text);
      ADD_FAILURE() << text;
    } catch (const CsvError& e) {
      EXPECT_EQ(e.line, line) << text;
    }
  }
}

class CsvImportTest : public test::RegisterTest {
 protected:
  ImportResult Import(ImportKind kind, const std::string& text) { return ImportCsvText(kind, text); }
  int Count(const std::string& table) { return std::stoi(Cell("SELECT COUNT(*) FROM " + table)); }

  // The issues as "line:field".
  static std::vector<std::string> Where(const ImportResult& r) {
    std::vector<std::string> out;
    for (const ImportIssue& i : r.issues) out.push_back(std::to_string(i.line) + ":" + i.field);
    return out;
  }
};

const char* const kTaxpayers =
    "NSRID,XM,ZZLX,ZZHM,GJ,LHSJ,JWZFFDZ\n"
    "N1,\"Smith, John\",2,P100,840,2012-03-15,\"1 \"\"Main\"\" St.,\nSpringfield\"\n"
    "N2,王小明,5,P200,156,,\n";

TEST_F(CsvImportTest, TaxpayersWithQuotedFields) {
  ImportResult r = Import(ImportKind::Taxpayers, kTaxpayers);
  ASSERT_TRUE(r.ok()) << r.Report("t.csv");
  EXPECT_EQ(r.stored, 2);
  EXPECT_EQ(Cell("SELECT XM FROM NSRJCXXZB WHERE NSRID = 'N1'"), "Smith, John");
  EXPECT_EQ(Cell("SELECT JWZFFDZ FROM NSRJCXXZB WHERE NSRID = 'N1'"), "1 \"Main\" St.,\nSpringfield");
  EXPECT_EQ(Cell("SELECT LHSJ FROM NSRJCXXZB WHERE NSRID = 'N1'"), "2012-03-15");
  EXPECT_EQ(Cell("SELECT XM || '/' || LHSJ || '/' || KJYWRID FROM NSRJCXXZB WHERE NSRID = 'N2'"), "王小明//1");
  // qualifying unless the columns say otherwise
  EXPECT_EQ(Cell("SELECT ZTBH || SFWJRY || ECSBBZ FROM NSRJCXXZB WHERE NSRID = 'N2'"), "011");
}

TEST_F(CsvImportTest, ImportingAgainUpdatesOnlyTheGivenColumns) {
  ASSERT_TRUE(Import(ImportKind::Taxpayers, kTaxpayers).ok());
  Sql("UPDATE NSRJCXXZB SET NSRSBH = 'from the bureau' WHERE NSRID = 'N1'");
  ImportResult r = Import(ImportKind::Taxpayers, "nsrid,xm,zzlx,zzhm,gj,SFWJRY\nN1,John Smith,2,P100,840,0\n");
  ASSERT_TRUE(r.ok()) << r.Report("t.csv");
  EXPECT_EQ(Cell("SELECT XM || '/' || NSRSBH || '/' || SFWJRY FROM NSRJCXXZB WHERE NSRID = 'N1'"),
            "John Smith/from the bureau/0");
  EXPECT_EQ(Count("NSRJCXXZB"), 2);
}

TEST_F(CsvImportTest, BadTaxpayerRowsAreNamedAndNothingIsStored) {
  const std::string text =
      "NSRID,XM,ZZLX,ZZHM,GJ,LHSJ,ZTBH\n"
      "N1,Good,2,P1,840,,\n"           // 2: fine
      "N2,,2,P2,840,,\n"               // 3: name missing
      "N3,C,2,P3,999,,\n"              // 4: no such country
      "N4,D,2,P4,840,someday,\n"       // 5: no date
      "N5,E,7,P5,840,,x\n"             // 6: no such document type, no number
      "N6,F,2,P6\n"                    // 7: too few fields
      "N1,Again,2,P1,840,,\n";         // 8: twice in the file
  ImportResult r = Import(ImportKind::Taxpayers, text);
  EXPECT_EQ(Where(r), (std::vector<std::string>{"3:XM", "4:GJ", "5:LHSJ", "6:ZZLX", "6:ZTBH", "7:", "8:NSRID"}));
  EXPECT_EQ(r.stored, 0);
  EXPECT_EQ(Count("NSRJCXXZB"), 0);
  const std::string report = r.Report("t.csv");
  EXPECT_NE(report.find("t.csv第3行，XM："), std::string::npos) << report;
}

TEST_F(CsvImportTest, TheHeaderNamesKnownPropertiesAndEveryRequiredOne) {
  const std::pair<const char*, std::vector<std::string>> cases[] = {
      {"NSRID,XM,ZZLX,ZZHM,GJ,FOO\n", {"1:FOO"}},
      {"NSRID,XM,ZZLX,GJ\n", {"1:ZZHM"}},
      {"NSRID,XM,ZZLX,ZZHM,GJ,KJYWRID\n", {"1:KJYWRID"}},  // the agent is the current one
      {"NSRID,XM,ZZLX,ZZHM,GJ,xm\n", {"1:XM"}},
  };
  for (const auto& [header, where] : cases) {
    ImportResult r = Import(ImportKind::Taxpayers, std::string(header) + "N1,A,2,P1,840,x\n");
    EXPECT_EQ(Where(r), where) << header;
  }
  EXPECT_EQ(Where(Import(ImportKind::Wages, "NSRID,SRE\nN1,1\n")), (std::vector<std::string>{"1:SDYF"}));
  EXPECT_EQ(Count("NSRJCXXZB"), 0);
}

TEST_F(CsvImportTest, WageAndBonusReturns) {
  AddTaxpayer("N1");
  AddTaxpayer("N2");
  ImportResult w = Import(ImportKind::Wages,
                          "NSRID,SDYF,SRE,JNJZTS,ZNJYF,SKFDFS,GZFDBL,YXLZJZBL,SYGS\n"
                          "N1,201301,\"12,345.6789\",20,1000,3,0.5,1,0\n"
                          "N1,201302,15000,,,,,,\n"
                          "N2,201301,8000,31,,,,,\n");
  ASSERT_TRUE(w.ok()) << w.Report("w.csv");
  EXPECT_EQ(w.stored, 3);
  EXPECT_EQ(Cell("SELECT SDXM || '/' || SRE || '/' || JNJZTS || '/' || ZNJYF || '/' || SKFDFS || '/' || GZFDBL || "
                 "'/' || YXLZJZBL || '/' || SYGS FROM GZXJSBB WHERE NSRID = 'N1' AND SDYF = '201301'"),
            "0101/12345.6789/20.0/1000.0/3/0.5/1/0");
  // defaults of a new return: the wage's standard deduction, the default donation kind, formula 3
  EXPECT_EQ(Cell("SELECT FYKCBZ || '/' || YXLZJZBL || '/' || SYGS || '/' || KJYWRID FROM GZXJSBB "
                 "WHERE NSRID = 'N1' AND SDYF = '201302'"),
            "4800.0/2/3/1");

  ImportResult b = Import(ImportKind::Bonus, "NSRID,SDYF,SRE\nN1,201302,60000\n");
  ASSERT_TRUE(b.ok()) << b.Report("b.csv");
  EXPECT_EQ(Cell("SELECT SDXM || '/' || SRE || '/' || FYKCBZ FROM QNYCXJJSBB WHERE NSRID = 'N1'"), "0103/60000.0/0.0");
  EXPECT_EQ(Count("GZXJSBB"), 3);
}

TEST_F(CsvImportTest, BadReturnRowsAreNamedAndNothingIsStored) {
  AddTaxpayer("N1");
  AddTaxpayer("X1", 2);
  const std::string text =
      "NSRID,SDYF,SRE,SDXM,SKFDFS,NOTE\n";
  EXPECT_EQ(Where(Import(ImportKind::Wages, text)), (std::vector<std::string>{"1:NOTE"}));
  const std::string rows =
      "NSRID,SDYF,SRE,SDXM,SKFDFS,SYGS\n"
      "N1,201301,100,,,\n"       // 2: fine
      "N9,201302,100,,,\n"       // 3: no such taxpayer
      "X1,201302,100,,,\n"       // 4: another agent's taxpayer
      "N1,201313,100,,,\n"       // 5: no month
      "N1,201303,12a,,,\n"       // 6: no amount
      "N1,201304,100,0103,,\n"   // 7: the bonus item in the wage returns
      "N1,201305,100,,9,7\n"     // 8: no such tax-burden mode, no such formula
      "N1,\"2013\n06\",100,,,\n" // 9 and 10: a month over two lines
      ",201307,100,,,\n";        // 11: no taxpayer
  ImportResult r = Import(ImportKind::Wages, rows);
  EXPECT_EQ(Where(r), (std::vector<std::string>{"3:NSRID", "4:NSRID", "5:SDYF", "6:SRE", "7:SDXM", "8:SKFDFS",
                                                "8:SYGS", "9:SDYF", "11:NSRID"}));
  EXPECT_EQ(Count("GZXJSBB"), 0);
}

TEST_F(CsvImportTest, AFailedStatementStoresNothingOfTheFile) {
  AddTaxpayer("N1");
  // The register is read by the first statement, BEGIN is the second; the
  // second row's insert is the fourth.
  parts().db->FailStatementAt(4);
  ImportResult r = Import(ImportKind::Wages, "NSRID,SDYF,SRE\nN1,201301,1\nN1,201302,2\nN1,201303,3\n");
  parts().db->FailStatementAt(0);
  EXPECT_EQ(Where(r), (std::vector<std::string>{"3:"}));
  EXPECT_EQ(r.stored, 0);
  EXPECT_EQ(Count("GZXJSBB"), 0);
  EXPECT_FALSE(parts().db->InTransaction());
}

TEST_F(CsvImportTest, FilesAreReadAsTheyAre) {
  const std::string path = dir_ / "taxpayers.csv";
  std::ofstream(path, std::ios::binary) << kTaxpayers;
  EXPECT_TRUE(ImportCsvFile(ImportKind::Taxpayers, path).ok());
  EXPECT_EQ(Count("NSRJCXXZB"), 2);
  ImportResult missing = ImportCsvFile(ImportKind::Taxpayers, dir_ / "none.csv");
  ASSERT_FALSE(missing.ok());
  EXPECT_NE(missing.issues[0].reason.find("none.csv"), std::string::npos);
  ImportKind kind;
  EXPECT_TRUE(ParseImportKind("bonus", kind));
  EXPECT_EQ(kind, ImportKind::Bonus);
  EXPECT_FALSE(ParseImportKind("Bonus", kind));
}

}  // namespace
}  // namespace kq::host
