// A clerk's conveniences: a settlement named by its taxpayer or the first
// characters of its WYID, delete asking on a terminal, lists as CSV or TSV.
#include <pty.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "kqhost_run.h"

namespace kq::test {
namespace {

// Checks the command line as a clerk uses it, by running the program against a sample database
// whose settlements are generated before each test. The tests act through commands, reach into the
// tables with Sql() where no command makes the state they need, and compare exit status, output
// and messages. WyidOf() supplies the settlement ids, which the tests look up rather than assume.
// Deletion is also run on a pseudo-terminal, because the program behaves differently there.
class KqhostClerk : public KqhostTest {
 protected:
  void SetUp() override {
    ASSERT_EQ(Run("init --sample").status, 0);
    ASSERT_EQ(Run("settle generate").status, 0);
  }
};

TEST_F(KqhostClerk, ASettlementIsNamedByItsTaxpayerOrTheBeginningOfItsWyid) {
  // Both ids are read while N1003 still has a single settlement; the rows added below make that
  // taxpayer ambiguous.
  const std::string wyid = WyidOf("N1002"), n1003 = WyidOf("N1003");
  // A second settlement of N1002, in the other report category.
  Sql("CREATE TABLE copy AS SELECT * FROM JWRYNDSBHZB WHERE NSRID = 'N1003'");
  // The copy differs from the original row in these two columns only, so the taxpayer alone no
  // longer decides between them and the category does.
  Sql("UPDATE copy SET WYID = 'AAAA-OTHER', BBLB = '2'");
  Sql("INSERT INTO JWRYNDSBHZB SELECT * FROM copy");
  Sql("DROP TABLE copy");
  // Six characters of a WYID find the settlement, while two are answered as if nothing matched. A
  // taxpayer with two settlements is an error until --bblb picks one.
  const struct {
    std::string args;
    int status;
    std::string wyid;  // the settlement shown; or, failing, part of the message
  } cases[] = {
      {"settle show N1002", 0, wyid},
      {"settle show " + wyid.substr(0, 6), 0, wyid},
      {"settle show " + wyid, 0, wyid},
      {"settle show N1003 --bblb 1", 0, n1003},
      {"settle show N1003 --bblb 2", 0, "AAAA-OTHER"},
      {"settle show N1003", 1, "'N1003' names 2 settlements: "},
      {"settle show N1002 --bblb 2", 1, "no settlement N1002 of the current agent in category 2"},
      {"settle show " + wyid.substr(0, 2), 1, "no settlement " + wyid.substr(0, 2) + " of the current agent"},
      {"settle show NOBODY", 1, "no settlement NOBODY of the current agent"},
  };
  for (const auto& c : cases) {
    const KqhostRun r = Run("--json " + c.args);
    EXPECT_EQ(r.status, c.status) << c.args << "\n" << r.err;
    if (c.status == 0)
      EXPECT_EQ(Parsed(r, c.args)["WYID"], c.wyid) << c.args;
    else
      EXPECT_NE(r.err.find(c.wyid), std::string::npos) << c.args << "\n" << r.err;
  }
  EXPECT_TRUE(Json("settle check N1002")["passed"]);
  EXPECT_EQ(Json("settle set N1008 201306 YZJSE=300")["WYID"], WyidOf("N1008"));
  // As a filter, an ambiguous taxpayer is no error: both settlements are listed, and an unknown
  // one gives an empty array.
  const nlohmann::json listed = Json("settle list --nsrid N1003");
  ASSERT_EQ(listed.size(), 2u);
  EXPECT_EQ(Json("settle list --nsrid NOBODY"), nlohmann::json::array());
}

// delete asks when its input is a terminal, and only then.
TEST_F(KqhostClerk, DeleteAsksOnATerminal) {
  // Only "y" deletes. A bare Enter counts as no, and a refusal exits with 1 and leaves the
  // settlement in place.
  const struct {
    const char* answer;
    const char* flags;
    int status;
    bool deleted;
  } cases[] = {{"n\n", "", 1, false}, {"\n", "", 1, false}, {"y\n", "", 0, true}, {"", "--yes", 0, true}};
  const char* taxpayers[] = {"N1001", "N1002", "N1003", "N1004"};
  for (size_t i = 0; i < std::size(cases); ++i) {
    int master = -1, slave = -1;
    ASSERT_EQ(openpty(&master, &slave, nullptr, nullptr, nullptr), 0);
    // The answer is queued in the terminal before the program starts, so it is there when the
    // question comes. The --yes case queues nothing, so a question there would find no answer.
    ASSERT_EQ(write(master, cases[i].answer, std::strlen(cases[i].answer)),
              static_cast<ssize_t>(std::strlen(cases[i].answer)));
    const std::string terminal = ttyname(slave);
    // Each case deletes from a different taxpayer, so an earlier deletion cannot decide a later
    // result.
    const std::string wyid = WyidOf(taxpayers[i]);
    const KqhostRun r = Run("settle delete " + wyid + " " + cases[i].flags, "", true, terminal);
    close(slave);
    close(master);
    EXPECT_EQ(r.status, cases[i].status) << i << "\n" << r.err;
    // An empty id means the settlement is gone from the database, whatever the exit status said.
    EXPECT_EQ(WyidOf(taxpayers[i]).empty(), cases[i].deleted) << i;
    // The question goes to the error stream, which leaves standard output free for results. It
    // must appear exactly when no flag was given.
    EXPECT_EQ(r.err.find("? [y/N]") != std::string::npos, std::strlen(cases[i].flags) == 0) << i << r.err;
  }
  // A script's input is not asked.
  const KqhostRun script = Run("settle delete " + WyidOf("N1005"));
  EXPECT_EQ(script.status, 0) << script.err;
  EXPECT_EQ(script.err, "");
}

// The module lists the current month always: the count says which months
// hold settlements.
TEST_F(KqhostClerk, MonthsSayWhichHoldSettlements) {
  EXPECT_EQ(Json("--month 201405 settle months"), nlohmann::json::parse(R"([
    {"current": true, "month": "201405", "settlements": 0},
    {"current": false, "month": "201403", "settlements": 8}])"));
  const KqhostRun text = Run("--month 201405 settle months");
  // Two months are listed but only 201403 is counted, since 201405 is there merely as the current
  // month.
  EXPECT_NE(text.out.find("1 month with settlements; the current month 201405 has none yet.\n"), std::string::npos)
      << text.out;
}

TEST_F(KqhostClerk, ListsAsCsvOrTsv) {
  // A comma and quotes in one name test both formats: CSV wraps the field and doubles its quotes,
  // while TSV writes it unchanged because it holds no tab.
  Sql("UPDATE NSRJCXXZB SET XM = 'Doe, \"JD\" Jane' WHERE NSRID = 'N1001'");
  const std::string wyid = WyidOf("N1001");
  const KqhostRun csv = Run("settle list --format csv");
  ASSERT_EQ(csv.status, 0) << csv.err;
  // rfind with position 0 matches only at the start, so the header has to be the first line.
  EXPECT_EQ(csv.out.rfind("WYID,SDYF,BBLB,SBND,NSRID,XM,declared\r\n", 0), 0u) << csv.out;
  EXPECT_NE(csv.out.find(wyid + ",201403,1,2013,N1001,\"Doe, \"\"JD\"\" Jane\",no\r\n"), std::string::npos) << csv.out;
  EXPECT_EQ(std::count(csv.out.begin(), csv.out.end(), '\n'), 9);  // the header and 8 settlements
  const KqhostRun tsv = Run("settle list --format tsv --no-header");
  EXPECT_EQ(tsv.status, 0);
  EXPECT_NE(tsv.out.find(wyid + "\t201403\t1\t2013\tN1001\tDoe, \"JD\" Jane\tno\n"), std::string::npos) << tsv.out;
  EXPECT_EQ(std::count(tsv.out.begin(), tsv.out.end(), '\n'), 8);
  // No candidates are left after generation. An empty list still prints its header, and with
  // --no-header, as for the declarations below, it prints nothing at all.
  EXPECT_EQ(Run("settle candidates --format csv").out, "NSRID,XM,ZZLX,ZZHM,GJ\r\n");
  EXPECT_EQ(Run("settle months --format tsv").out, "month\tsettlements\tcurrent\n201403\t8\tyes\n");
  EXPECT_EQ(Run("declare list --format csv --no-header").out, "");
  // One output at a time; a word it does not know is named.
  EXPECT_EQ(Run("--json settle list --format csv").status, 2);
  const KqhostRun bad = Run("settle list --format xml");
  EXPECT_EQ(bad.status, 2);
  EXPECT_NE(bad.err.find("'xml' is no list format (text, csv or tsv)"), std::string::npos) << bad.err;
}

}  // namespace
}  // namespace kq::test
