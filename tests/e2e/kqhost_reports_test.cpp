// kqhost print and export over the sample year: every kind written where
// --out says, an existing file kept without --force, the bad usages, and
// one JSON document with --json.
#include <filesystem>

#include "tests/e2e/kqhost_run.h"
#include "tests/host/pdf_text.h"
#include "tests/host/xlsx_reader.h"

namespace kq::test {
namespace {

namespace fs = std::filesystem;

// Drives the print and export commands through the shell and judges them by exit status, by the
// text on each output stream and by reading the written files back. Each test gets its own folder
// and database, which SetUp fills with the sample data and the settlements of 201403. Every test
// that reads or refuses a report relies on that state, so the order inside SetUp matters: the data
// first, then the settlements.
class KqhostReports : public KqhostTest {
 protected:
  // A failed ASSERT here makes GoogleTest skip the test body.
  void SetUp() override {
    ASSERT_EQ(Run("init --sample").status, 0);
    KqhostRun g = Run("--month 201403 settle generate");
    ASSERT_EQ(g.status, 0) << g.out << g.err;
  }
};

TEST_F(KqhostReports, EveryPrintIsAPdfAndEveryExportAWorkbook) {
  for (const char* kind : {"jngz", "gzxj", "mssd", "grsd"}) {
    const std::string out = dir_ / (std::string(kind) + ".pdf");
    nlohmann::json j = Json("--month 201403 print " + std::string(kind) + " N1008 --out " + Quoted(out));
    EXPECT_EQ(j["file"], out) << kind;
    // Without this floor, two counts of zero would agree in the next check.
    EXPECT_GE(j["pages"].get<int>(), 1) << kind;
    EXPECT_EQ(PdfPages(out), j["pages"].get<int>()) << kind;
  }
  const std::string list = dir_ / "list.pdf";
  KqhostRun r = Run("--month 201403 print hz --out " + Quoted(list));
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.out.find("wrote the settlement list to"), std::string::npos) << r.out;
  EXPECT_NE(PdfText(list).find("外籍人年度申报(清算)管理列表"), std::string::npos);

  const std::string book = dir_ / "list.xlsx";
  ASSERT_EQ(Run("--month 201403 export hz --out " + Quoted(book)).status, 0);
  XlsxReader hz(book);
  ASSERT_TRUE(hz.ok());
  EXPECT_EQ(hz.Text(0, 0, 2), "1");
  const std::string one = dir_ / "one.xlsx";
  r = Run("--month 201403 export summary N1008 --kind 1 --out " + Quoted(one));
  ASSERT_EQ(r.status, 0) << r.err;
  XlsxReader sheet(one);
  ASSERT_TRUE(sheet.ok());
  EXPECT_EQ(sheet.SheetNames(), std::vector<std::string>{"工资薪金"});
}

TEST_F(KqhostReports, AnExistingFileIsReplacedOnlyWithForce) {
  const std::string out = dir_ / "kept.pdf";
  // The temporary stream closes at the end of the statement, so the bytes are on disk before
  // kqhost starts.
  std::ofstream(out) << "mine";
  KqhostRun r = Run("--month 201403 print hz --out " + Quoted(out));
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("exists (give --force to replace it)"), std::string::npos) << r.err;
  ExpectErrorLines(r, "print hz");
  EXPECT_EQ(ReadFile(out), "mine");
  r = Run("--json --month 201403 export hz --out " + Quoted(out));
  EXPECT_EQ(r.status, 1);
  // json() parses standard output, so with --json the refusal must be a document there.
  EXPECT_NE(r.json()["error"]["code"].get<int>(), 0);
  EXPECT_EQ(ReadFile(out), "mine");
  ASSERT_EQ(Run("--month 201403 print hz --force --out " + Quoted(out)).status, 0);
  EXPECT_GE(PdfPages(out), 1);
}

TEST_F(KqhostReports, BadUsageExitsTwo) {
  // The relative names land in the test's folder because Run changes into it first; the two checks
  // after the loop depend on that.
  for (const char* args : {"print grsd --out x.pdf", "print hz N1008 --out x.pdf", "print nope --out x.pdf",
                           "export summary --out x.xlsx", "export summary N1008 --kind 5 --out x.xlsx",
                           "export jkmx --from 201405 --to 201401 --out x.xlsx", "print hz"}) {
    KqhostRun r = Run(args);
    EXPECT_EQ(r.status, 2) << args << r.err;
    ExpectErrorLines(r, args);
  }
  EXPECT_FALSE(fs::exists(dir_ / "x.pdf"));
  EXPECT_FALSE(fs::exists(dir_ / "x.xlsx"));
}

TEST_F(KqhostReports, APrintOfNoSettlementSaysSo) {
  // The command is well formed and only its subject is absent, hence exit 1 and not the 2 of bad
  // usage.
  KqhostRun r = Run("--month 201403 print grsd NOBODY --out " + Quoted(dir_ / "n.pdf"));
  EXPECT_EQ(r.status, 1);
  ExpectErrorLines(r, "print grsd NOBODY");
  EXPECT_FALSE(fs::exists(dir_ / "n.pdf"));
}

}  // namespace
}  // namespace kq::test
