// CSV import of taxpayers and monthly returns: good files, bad rows named by
// line and field with nothing stored, quoted fields, rows added and
// replaced, the income of a return without SRE, files in GBK.
#include <gtest/gtest.h>

#include <fstream>

#include "host/csv_import.h"
#include "host/db_rows.h"
#include "host/nsr_item.h"
#include "host/tax_item.h"
#include "kq/base/faulty_files.h"
#include "kq/base/format.h"
#include "platform/codepage.h"
#include "register_fixture.h"

namespace kq::host {
namespace {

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
      "N1,Again,2,P1,840,,\n"          // 8: twice in the file
      "X1,G,2,P7,840,2013-02-29,\n"    // 9: no such day
      "X1,H,2,P8,840,,\n";             // 10: another agent's taxpayer
  AddTaxpayer("X1", 2);
  ImportResult r = Import(ImportKind::Taxpayers, text);
  EXPECT_EQ(Where(r), (std::vector<std::string>{"3:XM", "4:GJ", "5:LHSJ", "6:ZZLX", "6:ZTBH", "7:", "8:NSRID",
                                                "9:LHSJ", "10:NSRID"}));
  EXPECT_EQ(r.stored, 0);
  EXPECT_EQ(Count("NSRJCXXZB"), 1);
  EXPECT_EQ(Cell("SELECT XM FROM NSRJCXXZB WHERE NSRID = 'X1'"), "Name X1");
  const std::string report = r.Report("t.csv");
  EXPECT_NE(report.find("t.csv第3行，XM："), std::string::npos) << report;
}

// A row given twice in a file names the line where its key was first given
// (a row with bad values gives none), whether the first one added a row,
// replaced a stored one or was not stored; nothing of the file is stored.
TEST_F(CsvImportTest, ARowGivenTwiceNamesTheLineWhereItWasFirstGiven) {
  AddTaxpayer("N1");
  AddTaxpayer("N2");
  AddTaxpayer("X1", 2);
  ASSERT_TRUE(Import(ImportKind::Wages, "NSRID,SDYF,SRE\nN2,201312,1\n").ok());
  ASSERT_TRUE(Import(ImportKind::Bonus, "NSRID,SDYF,SRE\nN2,201312,1\n").ok());
  const std::string kStored = "SELECT group_concat(NSRID || SDYF || '=' || SRE, ';') FROM GZXJSBB";
  const std::string before = Cell(kStored);
  const struct {
    ImportKind kind;
    const char* file;
    std::vector<std::string> issues;
  } cases[] = {
      // added rows, a run broken by a blank line, a record over two lines and a bad row
      {ImportKind::Wages,
       "NSRID,SDYF,SRE\nN1,201301,1\nN1,201302,2\n\nN1,201303,3\nN1,201304,\"\n4\"\nN1,201305,x\n"
       "N1,201306,6\nN1,201302,7\nN1,201301,8\nN1,201303,9\nN1,201304,10\nN1,201305,11\nN1,201306,12\n"
       "N1,201301,13\n",
       {"8:SRE:", "10:NSRID:与第3行重复。", "11:NSRID:与第2行重复。", "12:NSRID:与第5行重复。",
        "13:NSRID:与第6行重复。", "15:NSRID:与第9行重复。", "16:NSRID:与第2行重复。"}},
      // a stored row replaced, then given again; a row added after it
      {ImportKind::Wages, "NSRID,SDYF,SRE\nN2,201312,5\nN1,201301,1\nN2,201312,6\nN1,201301,2\n",
       {"4:NSRID:与第2行重复。", "5:NSRID:与第3行重复。"}},
      // only the key columns: a stored row is kept as it is
      {ImportKind::Wages, "NSRID,SDYF\nN2,201312\nN1,201301\nN1,201301\nN2,201312\n",
       {"4:NSRID:与第3行重复。", "5:NSRID:与第2行重复。"}},
      // not in the register, another agent's: not stored, still the first
      {ImportKind::Wages, "NSRID,SDYF,SRE\nN9,201301,1\nX1,201301,1\nN9,201301,2\nX1,201301,3\n",
       {"2:NSRID:当前扣缴义务人没有纳税人N9。", "3:NSRID:当前扣缴义务人没有纳税人X1。",
        "4:NSRID:当前扣缴义务人没有纳税人N9。", "4:NSRID:与第2行重复。", "5:NSRID:当前扣缴义务人没有纳税人X1。",
        "5:NSRID:与第3行重复。"}},
      {ImportKind::Bonus, "NSRID,SDYF,SRE\nN1,201312,1\nN2,201312,2\nN2,201312,3\nN1,201312,4\n",
       {"4:NSRID:与第3行重复。", "5:NSRID:与第2行重复。"}},
      {ImportKind::Taxpayers,
       "NSRID,XM,ZZLX,ZZHM,GJ\nN1,A,2,P1,840\nX1,B,2,P2,840\nM1,C,2,P3,840\nX1,D,2,P4,840\nN1,E,2,P5,840\n"
       "M1,F,2,P6,840\n",
       {"3:NSRID:纳税人X1属于其他扣缴义务人。", "5:NSRID:与第3行重复。", "6:NSRID:与第2行重复。",
        "7:NSRID:与第4行重复。"}},
  };
  for (const auto& c : cases) {
    const ImportResult r = Import(c.kind, c.file);
    std::vector<std::string> issues;
    for (const ImportIssue& i : r.issues) issues.push_back(Format("%d:%s:%s", i.line, i.field.c_str(), i.reason.c_str()));
    if (!issues.empty() && issues[0].starts_with("8:SRE:")) issues[0] = "8:SRE:";  // the conversion's own text
    EXPECT_EQ(issues, c.issues) << c.file;
    EXPECT_EQ(r.stored, 0);
  }
  EXPECT_EQ(Cell(kStored), before);
  EXPECT_EQ(Count("QNYCXJJSBB"), 1);
  EXPECT_EQ(Count("NSRJCXXZB"), 3);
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

TEST_F(CsvImportTest, ValuesAreStoredAsTheReturnItemReadsThem) {
  AddTaxpayer("N1");
  const char* const texts[] = {"4800",   "5500.25", "0.0001", "12,345.6789", "1.23456", "1.23445", "1.",
                               "007",    " 42 ",    "-5",     "1e3",         "￥100",   "99999999999999.9999",
                               "123456789012345"};
  Ref<TTaxItem> item = MakeRef<TTaxItem>(false);
  const int32_t sre = item->IndexOfPropNamed("SRE");
  std::string file = "NSRID,SDYF,SRE,SKFDFS\n";
  for (size_t i = 0; i < std::size(texts); ++i)
    file += Format("N1,%04zu%02zu,\"%s\",%s\n", 2013 + i / 12, i % 12 + 1, texts[i], i % 2 ? "03" : "3");
  ImportResult r = Import(ImportKind::Wages, file);
  ASSERT_TRUE(r.ok()) << r.Report("w.csv");
  for (size_t i = 0; i < std::size(texts); ++i) {
    item->SetPropText(sre, texts[i]);
    const Currency expected = std::get<Currency>(item->GetObject()->GetPropValue(sre));
    host::DBResult stored;
    ASSERT_TRUE(parts().db->Select("SELECT SRE, SKFDFS FROM GZXJSBB WHERE SDYF = ?",
                                   {Format("%04zu%02zu", 2013 + i / 12, i % 12 + 1)}, stored));
    ASSERT_EQ(stored.rows.size(), 1u);
    EXPECT_EQ(stored.rows[0][0].real, expected.ToDouble()) << texts[i];  // the nearest double, exactly
    EXPECT_EQ(stored.rows[0][1].integer, 3)
        << texts[i];
  }
}

TEST_F(CsvImportTest, DatesAreStoredAsTheRegisterReadsThem) {
  const char* const dates[] = {"2012-03-15", "2012-3-5", "2012/03/15", "1900-01-01", "2012-02-29", "2012-03-15 10:30"};
  std::string file = "NSRID,XM,ZZLX,ZZHM,GJ,LHSJ\n";
  for (size_t i = 0; i < std::size(dates); ++i) file += Format("N%zu,A,2,P%zu,840,%s\n", i, i, dates[i]);
  ImportResult r = Import(ImportKind::Taxpayers, file);
  ASSERT_TRUE(r.ok()) << r.Report("t.csv");
  Ref<TNsrItem> item = MakeRef<TNsrItem>();
  const int32_t lhsj = item->IndexOfPropNamed("LHSJ");
  for (size_t i = 0; i < std::size(dates); ++i) {
    item->SetPropText(lhsj, dates[i]);
    EXPECT_EQ(Cell(Format("SELECT LHSJ FROM NSRJCXXZB WHERE NSRID = 'N%zu'", i)), StoredText(*item->GetObject(), lhsj))
        << dates[i];
  }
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
  ASSERT_TRUE(Import(ImportKind::Wages, "NSRID,SDYF,SRE\nN1,201301,1\n").ok());
  // The database refuses the third row of the file.
  Sql("CREATE TRIGGER refuse BEFORE INSERT ON GZXJSBB WHEN NEW.SDYF = '201303' "
      "BEGIN SELECT RAISE(ABORT, 'disk is full'); END");
  const std::string file = "NSRID,SDYF,SRE\nN1,201301,5\nN1,201302,2\nN1,201303,3\nN1,201304,4\n";
  ImportResult r = Import(ImportKind::Wages, file);
  EXPECT_EQ(Where(r), (std::vector<std::string>{"4:"}));
  EXPECT_NE(r.Report("w.csv").find("disk is full"), std::string::npos) << r.Report("w.csv");
  EXPECT_EQ(r.stored, 0);
  EXPECT_EQ(Cell("SELECT COUNT(*) || '/' || SUM(SRE) FROM GZXJSBB"), "1/1.0");
  EXPECT_FALSE(parts().db->InTransaction());

  Sql("DROP TRIGGER refuse");
  r = Import(ImportKind::Wages, file);
  ASSERT_TRUE(r.ok()) << r.Report("w.csv");
  EXPECT_EQ(Cell("SELECT COUNT(*) || '/' || SUM(SRE) FROM GZXJSBB"), "4/14.0");
}

TEST_F(CsvImportTest, RowsThatExistAreCountedAsReplaced) {
  const std::string header = "NSRID,XM,ZZLX,ZZHM,GJ\n";
  ImportResult first = Import(ImportKind::Taxpayers, header + "N1,A,2,P1,840\nN2,B,2,P2,840\n");
  ASSERT_TRUE(first.ok()) << first.Report("t.csv");
  EXPECT_EQ(std::vector<int>({first.stored, first.added, first.replaced}), std::vector<int>({2, 2, 0}));
  ImportResult again = Import(ImportKind::Taxpayers, header + "N2,B2,2,P2,840\nN3,C,2,P3,840\nN1,A1,2,P1,840\n");
  ASSERT_TRUE(again.ok()) << again.Report("t.csv");
  EXPECT_EQ(std::vector<int>({again.stored, again.added, again.replaced}), std::vector<int>({3, 1, 2}));
  EXPECT_EQ(Cell("SELECT group_concat(XM, '/') FROM (SELECT XM FROM NSRJCXXZB ORDER BY NSRID)"), "A1/B2/C");
  ImportResult bad = Import(ImportKind::Taxpayers, header + "N4,D,2,P4,840\nN5,,2,P5,840\n");
  EXPECT_EQ(std::vector<int>({bad.stored, bad.added, bad.replaced}), std::vector<int>({0, 0, 0}));
}

// A number that repeats from row to row stays bound to the statement: every
// row of one file is stored as it is when imported alone.
TEST_F(CsvImportTest, RowsOfOneFileAreStoredAsEachAlone) {
  AddTaxpayer("N1");
  AddTaxpayer("N2");
  const std::pair<const char*, const char*> fields[] = {  // ZNJYF, SKFDFS
      {"100", "3"}, {"100", "3"}, {"", ""}, {"100", "03"}, {"7", "1"}, {"7.0000", "1"}, {"1e2", "3"}, {"", "1"},
  };
  std::string file = "NSRID,SDYF,ZNJYF,SKFDFS\n";
  for (size_t i = 0; i < std::size(fields); ++i) {
    const std::string row = Format("2013%02zu,%s,%s\n", i + 1, fields[i].first, fields[i].second);
    file += "N1," + row;
    ImportResult alone = Import(ImportKind::Wages, "NSRID,SDYF,ZNJYF,SKFDFS\nN2," + row);
    ASSERT_TRUE(alone.ok()) << alone.Report("alone.csv");
  }
  ImportResult r = Import(ImportKind::Wages, file);
  ASSERT_TRUE(r.ok()) << r.Report("w.csv");
  for (size_t i = 0; i < std::size(fields); ++i) {
    auto stored = [&](const char* nsrid) {
      return Cell(Format("SELECT ZNJYF || '/' || SKFDFS FROM GZXJSBB WHERE NSRID = '%s' AND SDYF = '2013%02zu'",
                         nsrid, i + 1));
    };
    EXPECT_EQ(stored("N1"), stored("N2")) << i;
  }
}

TEST_F(CsvImportTest, AReturnWithoutIncomeTakesTheSumOfItsParts) {
  AddTaxpayer("N1");
  // New rows: no SRE column, an empty SRE field, a given SRE.
  ASSERT_TRUE(Import(ImportKind::Wages, "NSRID,SDYF,JNSDJNZF,JWSDJWZF\nN1,201301,1000,200.5\n").ok());
  ASSERT_TRUE(Import(ImportKind::Wages, "NSRID,SDYF,SRE,JNSDJNZF,JWSDJNZF\nN1,201302,,3000,1\nN1,201303,500,3000,\n").ok());
  ASSERT_TRUE(Import(ImportKind::Bonus, "NSRID,SDYF,JNSDJNZF,JNSDJWZF\nN1,201312,60000,40000\n").ok());
  auto sre = [&](const char* table, const char* month) {
    return Cell(std::string("SELECT SRE FROM ") + table + " WHERE SDYF = '" + month + "'");
  };
  EXPECT_EQ(sre("GZXJSBB", "201301"), "1200.5");
  EXPECT_EQ(sre("GZXJSBB", "201302"), "3001.0");
  EXPECT_EQ(sre("GZXJSBB", "201303"), "500.0");
  EXPECT_EQ(sre("QNYCXJJSBB", "201312"), "100000.0");

  // Stored rows: the sum of the parts as they are after the import.
  const std::pair<const char*, const char*> updates[] = {
      {"NSRID,SDYF,JNSDJWZF\nN1,201301,50\n", "1250.5"},  // 1000 + 50 + 200.5 stored
      {"NSRID,SDYF,YNSE\nN1,201301,10\n", "1250.5"},       // no part given: SRE kept
      {"NSRID,SDYF,SRE\nN1,201301,\n", "1250.5"},          // an empty field: the stored parts
      {"NSRID,SDYF,SRE,JNSDJNZF\nN1,201301,7,2000\n", "7.0"},
      {"NSRID,SDYF,SRE,JNSDJNZF\nN1,201301,,2000\n", "2250.5"},
  };
  for (const auto& [file, expected] : updates) {
    ImportResult r = Import(ImportKind::Wages, file);
    ASSERT_TRUE(r.ok()) << r.Report("w.csv");
    EXPECT_EQ(sre("GZXJSBB", "201301"), expected) << file;
  }

  ImportResult huge = Import(ImportKind::Wages, "NSRID,SDYF,JNSDJNZF,JNSDJWZF\nN1,201304,900000000000000,900000000000000\n");
  EXPECT_EQ(Where(huge), (std::vector<std::string>{"2:SRE"}));
}

TEST_F(CsvImportTest, GbkFilesAreStoredAsUtf8) {
  const std::string utf8 = "NSRID,XM,ZZLX,ZZHM,GJ,JNRZDWDZ\nN1,王小明,5,P1,156,\"北京市海淀区, 中关村\"\nN2,李娜,5,P2,156,\n";
  const std::string gbk = platform::Utf8ToGbk(utf8);
  ASSERT_NE(gbk, utf8);
  const std::string path = dir_ / "gbk.csv";
  std::ofstream(path, std::ios::binary) << gbk;
  for (TextEncoding encoding : {TextEncoding::Auto, TextEncoding::Gbk}) {
    ImportResult r = ImportCsvFile(ImportKind::Taxpayers, path, {.encoding = encoding});
    ASSERT_TRUE(r.ok()) << r.Report("gbk.csv");
    EXPECT_EQ(Cell("SELECT XM || '/' || JNRZDWDZ FROM NSRJCXXZB WHERE NSRID = 'N1'"), "王小明/北京市海淀区, 中关村");
    EXPECT_EQ(Cell("SELECT XM FROM NSRJCXXZB WHERE NSRID = 'N2'"), "李娜");
  }
  Sql("DELETE FROM NSRJCXXZB");
  // Read as UTF-8 when told so: refused at the first line that is not.
  ImportResult asUtf8 = ImportCsvFile(ImportKind::Taxpayers, path, {.encoding = TextEncoding::Utf8});
  EXPECT_EQ(Where(asUtf8), (std::vector<std::string>{"2:"}));
  // A UTF-8 file with its byte order mark, found or told.
  for (TextEncoding encoding : {TextEncoding::Auto, TextEncoding::Utf8}) {
    ImportResult r = ImportCsvText(ImportKind::Taxpayers, "\xEF\xBB\xBF" + utf8, {.encoding = encoding});
    ASSERT_TRUE(r.ok()) << r.Report("utf8.csv");
    EXPECT_EQ(Cell("SELECT XM FROM NSRJCXXZB WHERE NSRID = 'N1'"), "王小明");
  }
  EXPECT_EQ(Count("NSRJCXXZB"), 2);
}

TEST_F(CsvImportTest, TextThatIsNotTextIsRefusedAtItsLineAndNothingIsStored) {
  AddTaxpayer("N1");
  const std::string withNul = std::string("NSRID,SDYF,SRE\nN1,201301,1\nN1,201302,2") + '\0' + "\nN1,201303,x\n";
  const std::string badBytes = "NSRID,SDYF,SRE\nN1,201301,1\nN1,201302,\xFF\xFF\n";
  for (const std::string& file : {withNul, badBytes}) {
    ImportResult r = Import(ImportKind::Wages, file);
    EXPECT_EQ(Where(r), (std::vector<std::string>{"3:"})) << r.Report("w.csv");
    EXPECT_EQ(r.Report("w.csv").find("SQL"), std::string::npos);
  }
  EXPECT_EQ(Count("GZXJSBB"), 0);
}

TEST_F(CsvImportTest, TheColumnsHelpNamesRequiredColumnsAndDefaults) {
  const std::string taxpayers = ImportColumnsHelp(ImportKind::Taxpayers);
  const std::string wages = ImportColumnsHelp(ImportKind::Wages);
  const std::string bonus = ImportColumnsHelp(ImportKind::Bonus);
  for (const char* line : {"  NSRID       required", "  GJ          required", "  ZTBH        default: 0",
                           "  SFWJRY      default: 1", "  LHSJ        default: none"})
    EXPECT_NE(taxpayers.find(line), std::string::npos) << line << "\n" << taxpayers;
  for (const char* line : {"  SDYF        required", "  FYKCBZ      default: 4800", "  SYGS        default: 3",
                           "  YXLZJZBL    default: 2", "  SDXM        default: 0101",
                           "JNSDJNZF + JNSDJWZF + JWSDJNZF + JWSDJWZF"})
    EXPECT_NE(wages.find(line), std::string::npos) << line << "\n" << wages;
  EXPECT_NE(bonus.find("  SDXM        default: 0103"), std::string::npos) << bonus;
  EXPECT_NE(bonus.find("  FYKCBZ      default: 0"), std::string::npos) << bonus;
  EXPECT_EQ(wages.find("KJYWRID"), std::string::npos);  // the agent is the current one
}

// A read of the file that fails at any step (the open, a piece of the first
// pass that settles the encoding, the seek back, a piece of the rows) refuses
// the import with the file system's reason and stores nothing of the file;
// once no step fails the same file is stored whole.
TEST_F(CsvImportTest, AFailedReadIsRefusedWithItsCauseAndNothingIsStored) {
  ASSERT_TRUE(Import(ImportKind::Taxpayers, kTaxpayers).ok());
  const std::string kStored =
      "SELECT group_concat(k, ';') FROM (SELECT NSRID || '/' || XM AS k FROM NSRJCXXZB ORDER BY NSRID)";
  const std::string before = Cell(kStored);
  // More than one piece of the file stream (64 KiB), in GBK.
  std::string text = "NSRID,XM,ZZLX,ZZHM,GJ\nN1,王小明,5,P1,156\n";
  for (int i = 0; i < 4000; ++i) text += Format("M%04d,李娜,5,P%04d,156\n", i, i);
  const std::string path = dir_ / "many.csv";
  std::ofstream(path, std::ios::binary) << platform::Utf8ToGbk(text);
  int refused = 0;
  for (int k = 1; k <= 100; ++k) {
    FaultyFiles faulty;
    faulty.FailAt(k);
    const ImportResult r = ImportCsvFile(ImportKind::Taxpayers, path);
    if (!faulty.Fired()) {
      ASSERT_TRUE(r.ok()) << r.Report("many.csv");
      EXPECT_EQ(r.stored, 4001);
      EXPECT_EQ(Count("NSRJCXXZB"), 4002);
      break;
    }
    ++refused;
    ASSERT_EQ(r.issues.size(), 1u) << "k=" << k << "\n" << r.Report("many.csv");
    EXPECT_EQ(r.issues[0].line, 0);
    EXPECT_NE(r.issues[0].reason.find("injected file fault at '" + path + "'"), std::string::npos)
        << r.issues[0].reason;
    EXPECT_EQ(r.stored, 0);
    EXPECT_EQ(Cell(kStored), before) << "k=" << k;
  }
  EXPECT_GE(refused, 6) << "the open, two pieces of each pass and the seek back";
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
