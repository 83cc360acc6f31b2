// What a script relies on, over every command and its failure paths: with
// --json exactly one JSON document on standard output, a failure's with a
// code that is not 0; the exit status 0 done, 1 failed or refused, 2 bad
// usage; every line on standard error starting with "kqhost:".
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <sstream>

#include "kqhost_run.h"

namespace kq::test {
namespace {

// The sample year has settlements but no declarations, which is why sending or fetching feedback
// finds nothing to do here. Most checks go through Check, which runs a command once as text and
// once with --json and holds both runs to the same exit status; the other tests compare exact
// messages, codes and the effect of the environment.
class KqhostOutput : public KqhostTest {
 protected:
  void SetUp() override {
    ASSERT_EQ(Run("init --sample").status, 0);
    ASSERT_EQ(Run("settle generate").status, 0);
  }

  // Runs args in both modes and checks the rules; the JSON document.
  nlohmann::json Check(const std::string& args, int status) {
    // The command runs twice on the same database, so a case must end the same way the second
    // time. One that uses up what it works on, such as deleting an existing settlement, would not
    // fit.
    const KqhostRun text = Run(args);
    EXPECT_EQ(text.status, status) << args << "\n" << text.err;
    ExpectErrorLines(text, args);

    // A case that brings its own --json gets it twice here, and its first run is not a text run.
    const KqhostRun json = Run("--json " + args);
    EXPECT_EQ(json.status, status) << args << "\n" << json.err;
    nlohmann::json doc;
    try {
      doc = nlohmann::json::parse(json.out);  // one document: anything after it is an error
    } catch (const std::exception& e) {
      ADD_FAILURE() << args << ": not one JSON document: " << e.what() << "\n" << json.out;
      // ADD_FAILURE does not stop the function, so it returns here, before the checks below read a
      // document that was not parsed.
      return {};
    }
    if (status != 0) {
      EXPECT_TRUE(doc.is_object() && doc.contains("error")) << args << "\n" << json.out;
      // Asked again because EXPECT_TRUE goes on after a failure, and reading the code of a missing
      // error would throw and hide the message above.
      if (doc.is_object() && doc.contains("error")) {
        EXPECT_NE(doc["error"]["code"].get<int>(), 0) << args;
        // Only bad usage ties the code to the exit status. With status 1 the code may be another
        // one, such as the bureau's 9001.
        if (status == 2) {
          EXPECT_EQ(doc["error"]["code"], 2) << args;
        }
        EXPECT_FALSE(doc["error"]["message"].get<std::string>().empty()) << args;
      }
    } else {
      EXPECT_FALSE(doc.is_object() && doc.contains("error")) << args << "\n" << json.out;
    }
    return doc;
  }
};

TEST_F(KqhostOutput, EveryCommandPrintsOneDocumentAndExitsByTheRule) {
  const std::string wyid = WyidOf("N1001");
  // With an empty value "settle show " would lack its argument and test bad usage instead.
  ASSERT_FALSE(wyid.empty());
  // The row leaves XM empty. The file itself can be read, so the import is refused with 1, while
  // nosuch.csv in the cases below is bad usage and gives 2.
  const std::string bad = File("bad.csv", "NSRID,XM,ZZLX,ZZHM,GJ\nN9,,2,P9,840\n");
  const struct {
    std::string args;
    int status;
  } cases[] = {
      // done, also nothing to do
      {"--version", 0},
      {"help", 0},
      {"help help", 0},
      {"help settle set", 0},
      {"settle --help", 0},
      {"settle list", 0},
      {"settle months", 0},
      {"settle candidates", 0},
      {"settle generate", 0},  // every taxpayer has one: nothing to do
      {"settle show " + wyid, 0},
      {"settle check " + wyid, 0},
      {"declare list", 0},
      {"declare send --month 201402", 0},  // nothing to send
      {"bureau declarations", 0},
      {"status", 0},
      {"declare feedback --month 201403", 0},  // nothing awaits feedback
      {"pay owed", 0},
      {"pay list", 0},
      {"bureau answers", 0},
      {"agent show", 0},
      // failed or refused
      {"settle show NOSUCH", 1},
      {"settle check NOSUCH", 1},
      {"settle delete NOSUCH", 1},
      {"settle set NOSUCH 201306 YZJSE=1", 1},
      {"settle generate --nsrid NOBODY", 1},
      {"declare send NO-SUCH-SERIAL", 1},
      {"declare feedback NO-SUCH-SERIAL", 1},
      {"declare amend NO-SUCH-SERIAL", 1},
      {"declare revoke NO-SUCH-SERIAL", 1},
      {"declare invalidate NO-SUCH-SERIAL", 1},
      {"import taxpayers " + Quoted(bad), 1},
      // bad usage
      {"", 2},
      {"frobnicate", 2},
      {"settle", 2},
      {"settle frob", 2},
      {"settle show", 2},
      {"init --bogus", 2},
      {"--month 201413 settle list", 2},
      {"calc extra", 2},
      {"help nosuch", 2},
      {"import wages", 2},
      {"import wages " + Quoted(dir_ / "nosuch.csv"), 2},
      {"declare send", 2},
      {"settle set " + wyid + " 201306 SRE=1", 2},
      {"settle list --format xml", 2},
      {"--json settle list --format csv", 2},
      {"bureau answer 6012 --result 1 --no-answer", 2},
      {"pay frob", 2},
      {"agent", 2},
  };
  // The cases share one folder and run in order, so one that stored or removed something would
  // change what the later ones meet.
  for (const auto& c : cases) Check(c.args, c.status);
}

TEST_F(KqhostOutput, AFailedSendIsOneDocumentWithTheBureausCode) {
  ASSERT_EQ(Run("declare generate").status, 0);
  std::string serial;
  // The annual category is the one that holds settlements; the other would have nothing to send
  // and never reach the prepared answer.
  for (const nlohmann::json& d : Json("declare list"))
    if (d["BBLB"] == "1") serial = d["WYSBH"];
  ASSERT_EQ(Run("bureau answer 6012 --result 9001 --message 局端繁忙").status, 0);
  const KqhostRun r = Run("--json declare send " + serial);
  EXPECT_EQ(r.status, 1);
  const nlohmann::json doc = Parsed(r, "declare send");  // one document
  ASSERT_TRUE(doc.contains("error")) << doc.dump(1);
  // The document carries the bureau's code while the exit status stays 1. It also keeps the
  // result, so a script sees that nothing was sent and that the declaration is undeclared again.
  EXPECT_EQ(doc["error"]["code"], 9001);
  EXPECT_EQ(doc["sent"], 0);
  ASSERT_EQ(doc["declarations"].size(), 1u);
  EXPECT_EQ(doc["declarations"][0]["status"], "未申报");
}

TEST_F(KqhostOutput, AnUnknownCommandOrActionIsOneLineWithTheNearName) {
  const struct {
    const char* args;
    const char* said;
  } cases[] = {
      {"frobnicate", "kqhost: no command 'frobnicate'; see kqhost help\n"},
      {"setle list", "kqhost: no command 'setle' (did you mean 'settle'?); see kqhost help\n"},
      {"settle lst", "kqhost: settle: no action 'lst' (did you mean 'list'?); see kqhost help settle\n"},
      {"settle gen", "kqhost: settle: no action 'gen' (did you mean 'generate'?); see kqhost help settle\n"},
      {"help setle", "kqhost: help: no command 'setle' (did you mean 'settle'?); see kqhost help\n"},
      {"help settle lst", "kqhost: help: no action 'lst' of settle (did you mean 'list'?); see kqhost help settle\n"},
  };
  for (const auto& c : cases) {
    const KqhostRun r = Run(c.args);
    EXPECT_EQ(r.status, 2) << c.args;
    // The whole text is compared, so an extra line would fail too. 'lst' lacks a letter and 'gen'
    // is only the start of a name, yet both get a suggestion; 'frobnicate' is near nothing and
    // gets none.
    EXPECT_EQ(r.err, c.said) << c.args;
    EXPECT_EQ(r.out, "") << c.args;
  }
  // The help of help, and the version as JSON.
  EXPECT_NE(Run("help help").out.find("Usage: kqhost help"), std::string::npos);
  EXPECT_EQ(Json("--version")["version"], "1.0.0");
  EXPECT_NE(Json("help settle")["help"].get<std::string>().find("Usage: kqhost settle"), std::string::npos);
}

TEST_F(KqhostOutput, TheEnvironmentSetsTheDefaultDatabaseAndWorkingFolder) {
  const std::string elsewhere = dir_ / "elsewhere.db";
  setenv("KQ_DB", elsewhere.c_str(), 1);
  setenv("KQ_WORK", (dir_ / "work2").c_str(), 1);
  // The order matters: this run needs the database still missing, and init creates it two lines
  // down. The run between them succeeds only if --db wins, since the environment still names a
  // file that does not exist.
  const KqhostRun missing = Run("settle months", "", false);
  const KqhostRun given = Run("--db " + Quoted(Db()) + " settle months", "", false);
  const KqhostRun created = Run("init", "", false);
  // Unset before the first check, so that the variables do not reach later tests in this process.
  unsetenv("KQ_DB");
  unsetenv("KQ_WORK");
  EXPECT_EQ(missing.status, 1);
  EXPECT_EQ(missing.err, "kqhost: no database at " + elsewhere + "; run kqhost init\n");
  EXPECT_EQ(given.status, 0) << given.err;  // --db before the environment
  EXPECT_EQ(created.status, 0) << created.err;
  EXPECT_TRUE(std::filesystem::exists(elsewhere));
  EXPECT_TRUE(std::filesystem::is_directory(dir_ / "work2"));
}

}  // namespace
}  // namespace kq::test
