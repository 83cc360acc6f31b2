// kqhost as a new user meets it: init, help, version, bad usage, a missing
// database, the demo.
#include <gtest/gtest.h>

#include <filesystem>

#include "host/sqlite_db.h"
#include "kqhost_run.h"

namespace kq::test {
namespace {

namespace fs = std::filesystem;

using Kqhost = KqhostTest;

// The second run meets the database the first one left, so init has to accept tables that are
// already there.
TEST_F(Kqhost, InitCreatesTheDatabaseAndRunsAgain) {
  KqhostRun first = Run("init");
  ASSERT_EQ(first.status, 0) << first.err;
  EXPECT_NE(first.out.find("13 tables, 12 indexes"), std::string::npos) << first.out;
  EXPECT_TRUE(fs::is_directory(dir_ / "work"));

  KqhostRun again = Run("init --sample --json");  // global options after the command too
  ASSERT_EQ(again.status, 0) << again.err;
  nlohmann::json j = again.json();
  EXPECT_EQ(j["agent"]["KJYWRID"], 1);
  // The same 13 as in the first run's text: the tables are reported though this run did not have
  // to start from nothing.
  EXPECT_EQ(j["tables"].size(), 13u);
  EXPECT_EQ(j["sample"]["loaded"], true);
  EXPECT_EQ(j["month"], "201403");

  std::string error;
  // The count is read through SqliteDB and not from kqhost's own output. One row in KJYWRXX after
  // two runs means that repeating init adds no second one.
  Ref<host::SqliteDB> db = host::SqliteDB::Open(Db(), &error);
  ASSERT_TRUE(db) << error;
  host::DBResult rows;
  ASSERT_TRUE(db->Select("SELECT COUNT(*) FROM KJYWRXX", {}, rows));
  EXPECT_EQ(rows.rows[0][0].integer, 1);
}

// Bad usage and bad values: exit 2, one line naming what is wrong (CLI11
// adds its pointer to --help), nothing made on disk.
TEST_F(Kqhost, BadUsageExitsWithTwoInOneLine) {
  // Each entry is one whole command line; the empty one names no command at all. "2014" lacks the
  // month digits and "201413" asks for month 13; "settle set W1 201301" gives no field to set. W1
  // need not exist: the status is 2, not the 1 of a missing database, so the arguments are judged
  // before the database is looked for.
  const char* bad[] = {"",
                       "nosuch",
                       "init --bogus",
                       "--month 2014 init",
                       "--month 201413 init",
                       "--db '' init",
                       "demo --out",
                       "settle",
                       "settle bogus",
                       "settle show",
                       "settle set W1 201301",
                       "settle list --from 2014",
                       "import salaries x.csv",
                       "import wages",
                       "calc extra",
                       "help nosuch"};
  for (const char* args : bad) {
    KqhostRun r = Run(args);
    EXPECT_EQ(r.status, 2) << args << "\n" << r.err;
    EXPECT_LE(std::count(r.err.begin(), r.err.end(), '\n'), 2) << args << "\n" << r.err;
    EXPECT_EQ(r.out, "") << args;
  }
  // Looking once after the loop is enough, since nothing in it removes files: a database left by
  // one of the init lines would still be here.
  EXPECT_FALSE(fs::exists(Db()));
  EXPECT_FALSE(fs::exists(dir_ / "work"));
  EXPECT_EQ(Run("--db", "", false).status, 2);
  // An existing folder with one entry, even an empty file, is refused as a bad value of --out.
  fs::create_directories(dir_ / "full");
  File("full/x", "");
  EXPECT_EQ(Run("demo --out " + Quoted(dir_ / "full")).status, 2);
}

TEST_F(Kqhost, ACommandOnAMissingDatabaseRefusesAndCreatesNothing) {
  // The import gets a real file with a header and a row, so that the missing database is the cause
  // it reports and not a missing CSV.
  const std::string csv = File("t.csv", "NSRID,XM,ZZLX,ZZHM,GJ\nN1,Ann,2,P1,840\n");
  const std::string commands[] = {"settle list",   "settle candidates", "settle generate", "settle show W1",
                                  "settle months", "import taxpayers " + Quoted(csv)};
  for (const std::string& args : commands) {
    KqhostRun r = Run(args);
    EXPECT_EQ(r.status, 1) << args;
    // The whole text is compared, so a further line or a different wording for one of the commands
    // fails. The status is 1 because the command line itself is right.
    EXPECT_EQ(r.err, "kqhost: no database at " + Db() + "; run kqhost init\n") << args;
  }
  EXPECT_FALSE(fs::exists(Db()));
  EXPECT_FALSE(fs::exists(dir_ / "work"));
  // With --json the refusal is JSON too.
  KqhostRun json = Run("--json settle list");
  EXPECT_EQ(json.json()["error"]["message"], "no database at " + Db() + "; run kqhost init");
}

TEST_F(Kqhost, AFileThatIsNoDatabaseFailsWithTheDatabasesCause) {
  // The file exists, so the command gets past the "no database" refusal. SQLite finds out only
  // when it reads the header, which 4096 times 'x' does not match.
  File("kq.db", std::string(4096, 'x'));
  KqhostRun r = Run("settle list");
  EXPECT_EQ(r.status, 1);
  // rfind from position 0 can match only at the very start, so this tests the beginning of the
  // message; the code and SQLite's own cause must follow it.
  EXPECT_EQ(r.err.rfind("kqhost: could not load the settlements: ", 0), 0u) << r.err;
  EXPECT_NE(r.err.find("(code 1000002)\nkqhost: the database says: file is not a database\n"), std::string::npos) << r.err;
  KqhostRun json = Run("--json settle list");
  // JSON keeps the cause and the code in fields of their own, where the text spreads them over two
  // lines.
  EXPECT_EQ(json.json()["error"]["cause"], "file is not a database");
  EXPECT_EQ(json.json()["error"]["code"], 1000002);
}

TEST_F(Kqhost, HelpVersionAndHelpOfACommand) {
  KqhostRun general = Run("--help");
  EXPECT_EQ(general.status, 0);
  // The line break, the two spaces before and the space after make this match an entry of the
  // command list, not the same word inside a sentence.
  for (const char* command : {"init", "import", "calc", "settle", "demo", "help"})
    EXPECT_NE(general.out.find(std::string("\n  ") + command + " "), std::string::npos) << command;

  KqhostRun version = Run("--version");
  EXPECT_EQ(version.status, 0);
  EXPECT_EQ(version.out, "kqhost 1.0.0\n");

  // kqhost help COMMAND says what COMMAND --help says.
  for (const char* command : {"init", "import", "calc", "settle", "settle set", "demo"}) {
    // "settle set" is two words, so help has to follow a command into its subcommand. The usage
    // line is checked besides the equality, because two empty outputs would be equal too.
    KqhostRun help = Run(std::string("help ") + command);
    KqhostRun flag = Run(std::string(command) + " --help");
    EXPECT_EQ(help.status, 0) << command;
    EXPECT_EQ(flag.status, 0) << command;
    EXPECT_EQ(help.out, flag.out) << command;
    EXPECT_NE(help.out.find("Usage: kqhost " + std::string(command)), std::string::npos) << help.out;
  }
  // settle set lists what a clerk may enter and what is refused.
  const std::string set = Run("help settle set").out;
  // The leading space keeps a name from matching as the tail of a longer word.
  for (const char* field : {"YZJSE", "YKJSE", "JNSDJNZF", "SKFDFS", "GZFDBL"})
    EXPECT_NE(set.find(std::string(" ") + field), std::string::npos) << field;
  EXPECT_NE(set.find("are refused"), std::string::npos) << set;
  EXPECT_FALSE(fs::exists(Db()));
}

TEST_F(Kqhost, DemoLoadsTheModuleAndFindsItsServices) {
  KqhostRun demo = Run("--json demo --out " + Quoted(dir_ / "demo"));
  ASSERT_EQ(demo.status, 0) << demo.err;
  nlohmann::json j = demo.json();
  // The keys are compared by index, so their order in the output counts as well as their text. The
  // size is asserted first, which keeps the loop within the list.
  const char* keys[] = {"{820A925B-3AAE-4FAB-812A-EED4A8555738}", "{FC918F78-7B69-4E2F-B82F-77524041BA28}",
                        "{A941A769-D29B-407E-8DA9-8090B7B97671}"};
  ASSERT_EQ(j["services"].size(), 3u);
  for (size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(j["services"][i]["key"], keys[i]);
    EXPECT_TRUE(j["services"][i]["found"].get<bool>()) << j["services"][i].dump();
  }
  EXPECT_TRUE(fs::exists(dir_ / "demo/kq.db"));
  EXPECT_TRUE(fs::is_directory(dir_ / "demo/work"));
  EXPECT_FALSE(fs::exists(Db()));  // --db is not used
}

TEST_F(Kqhost, DemoWithoutOutWritesIntoAnIgnoredFolder) {
  KqhostRun demo = Run("demo", "", false);
  ASSERT_EQ(demo.status, 0) << demo.err;
  EXPECT_TRUE(fs::exists(dir_ / "kq-demo/kq.db"));
  // The month is declared with tax still to pay, paid, and shown paid.
  EXPECT_NE(demo.out.find("申报成功,未扣款"), std::string::npos) << demo.out;
  EXPECT_NE(demo.out.find("申报成功,扣款成功"), std::string::npos) << demo.out;
  // The demo's figures must leave tax to pay: a run that reports nothing owed fails even if both
  // statuses appear.
  EXPECT_EQ(demo.out.find("nothing owed"), std::string::npos) << demo.out;
  // In .gitignore the leading slash ties the pattern to the folder that holds the file, and the
  // trailing one limits it to directories. The line break in the search makes sure that the entry
  // ends there.
  const std::string ignored = ReadFile(std::string(KQ_SOURCE_DATA_DIR) + "/../.gitignore");
  EXPECT_NE(ignored.find("/kq-demo/\n"), std::string::npos) << ignored;
}

}  // namespace
}  // namespace kq::test
