// kqhost bureau answer and bureau declarations, run as a user runs them:
// against the simulator kqhost starts over bureau.db in its working folder,
// and against a running bureau named by --bureau.
#include <gtest/gtest.h>

#include <filesystem>

#include "bureau/bureau.h"
#include "declaration_files.h"
#include "host/net_service.h"
#include "tests/e2e/kqhost_run.h"

namespace kq::test {
namespace {

// Runs kqhost's bureau commands and checks their exit status, text and JSON. Without --bureau the
// commands keep their state in work/bureau.db, which StartBureau can open in this process between
// two commands; with --bureau they talk to a bureau already running here. Send plays the declaring
// side, so that a pending answer gets used or a declaration gets held, and later commands must
// show the result.
class KqhostBureau : public KqhostTest {
 protected:
  // A bureau in this process over the database the command line uses.
  std::unique_ptr<bureau::Bureau> StartBureau(const std::string& db) {
    bureau::BureauConfig config;
    config.dbPath = db;
    std::string error;
    // No port is set here, so callers take the address from Url().
    auto b = bureau::Bureau::Start(config, &error);
    EXPECT_TRUE(b) << error;
    return b;
  }
  // Sends the default declaration as business code 6012 and returns what NetService reports: the
  // number set by an earlier answer command, or 0 when the declaration is taken.
  int32_t Send(const std::string& url) {
    DeclarationFiles d;
    d.BuildFiles();
    // An ofstream does not create missing folders, so this one must exist before the envelope is
    // written.
    std::filesystem::create_directories(dir_ / "sent");
    const std::string path = dir_ / "sent/envelope.xml";
    // The stream is a temporary and closes with this statement, so the file is complete before the
    // request that names it is sent.
    std::ofstream(path, std::ios::binary) << d.Envelope(dir_ / "sent");
    host::NetService net(url, dir_ / "sent", 10000);
    Ref<INetRequest> request = net.NewRequest("6012");
    request->Head()->SetSerial(d.Serial());
    request->Head()->SetFileName(d.Serial() + ".zip");
    request->Head()->SetParams(d.Params());
    Ref<INetAttachItem> item = request->Attachments()->NewItem();
    item->SetName("envelope.xml");
    item->SetPath(path);
    request->Attachments()->Add(item.get());
    return net.Send(request.get());
  }
};

TEST_F(KqhostBureau, TheSimulatorKeepsItsStateInTheWorkingFolder) {
  KqhostRun set = Run("bureau answer 6012 --result 9001 --message 税局忙");
  ASSERT_EQ(set.status, 0) << set.err;
  EXPECT_EQ(set.out, "The bureau's next answer to 6012: result 9001, \"税局忙\".\n");
  EXPECT_EQ(Json("bureau declarations"), nlohmann::json::array());
  ASSERT_TRUE(std::filesystem::exists(dir_ / "work/bureau.db"));

  {
    // The block ends this bureau before the next command works on the same database.
    auto b = StartBureau(dir_ / "work/bureau.db");
    EXPECT_EQ(Send(b->Url()), 9001);  // the answer kqhost set, used once
    EXPECT_EQ(Send(b->Url()), 0);
  }
  nlohmann::json held = Json("bureau declarations");
  // Two sends leave one entry: a declaration answered with a preset error is not held, as the 8001
  // case in the next test shows alone.
  ASSERT_EQ(held.size(), 1u);
  // A newly made DeclarationFiles gives the same serial as the one sent, so the default serial has
  // to stay fixed.
  EXPECT_EQ(held[0]["WYSBH"], DeclarationFiles().Serial());
  EXPECT_EQ(held[0]["SDYF"], "201312");
  EXPECT_EQ(held[0]["BBLB"], "1");
  EXPECT_EQ(held[0]["SBLX"], 0);
  EXPECT_EQ(held[0]["taxpayers"], 2);
  EXPECT_EQ(held[0]["rows"], 3);
  EXPECT_EQ(held[0]["tax"], 5295);
  EXPECT_EQ(held[0]["ynse"], 28740);
  EXPECT_EQ(held[0]["accepted"], true);
  // The totals check is picked by position, so adding or reordering checks in the bureau means
  // changing both the count and the index 9.
  ASSERT_EQ(held[0]["checks"].size(), 13u);
  EXPECT_EQ(held[0]["checks"][9], (nlohmann::json{{"name", "totals"}, {"ok", true},
                                                  {"message", "every total is the sum of its rows"}}));

  KqhostRun text = Run("bureau declarations");
  EXPECT_NE(text.out.find("The bureau holds 1 declaration:"), std::string::npos) << text.out;
  // The text form puts ynse before tax and adds two decimals: 28740 and 5295 in the JSON are
  // 28740.00 and 5295.00 here.
  EXPECT_NE(text.out.find("28740.00  5295.00  accepted"), std::string::npos) << text.out;
}

TEST_F(KqhostBureau, BureauNamesARunningBureau) {
  auto b = StartBureau(dir_ / "other.db");
  ASSERT_EQ(Run("--bureau " + b->Url() + " bureau answer 6012 --no-answer").status, 0);
  // With --bureau the command must not start its own simulator, which would have left a database
  // in the working folder.
  EXPECT_FALSE(std::filesystem::exists(dir_ / "work/bureau.db"));
  ASSERT_EQ(Run("--bureau " + b->Url() + " bureau answer 6012 --result 8001").status, 0);
  EXPECT_EQ(Send(b->Url()), 8001);  // the later answer replaced the first
  EXPECT_EQ(Run("--json --bureau " + b->Url() + " bureau declarations").out, "[]\n");

  // Nothing is expected to listen on port 1. A bureau that cannot be reached is status 1, apart
  // from status 2 for bad usage.
  KqhostRun gone = Run("--bureau http://127.0.0.1:1 bureau declarations");
  EXPECT_EQ(gone.status, 1);
  EXPECT_NE(gone.err.find("cannot read what the bureau holds: the bureau at http://127.0.0.1:1 cannot be reached"),
            std::string::npos)
      << gone.err;
}

TEST_F(KqhostBureau, BadUsageIsStatusTwo) {
  struct Case {
    const char* args;
    const char* message;  // part of the error line, when the command names it
  };
  // 4294967296 is 2 to the 32nd, one past what 32 bits can hold, so it is refused as usage and not
  // cut down to 0.
  const Case cases[] = {
      {"bureau answer 6012", "needs --result N, --no-answer, --broken KIND or --clear"},
      {"bureau answer 60/12 --result 1", "letters and digits"},
      {"bureau answer 6012 --result x", ""},
      {"bureau answer 6012 --result 4294967296", ""},
      {"bureau answer 6012 --result 1 --no-answer", "--result and --no-answer exclude each other"},
      {"bureau answer 6012 --clear --result 1", "--clear takes no --result"},
      {"bureau answer 6012 --clear --message x", "--clear takes no --result"},
      {"bureau answer 6099 --result 1", "the bureau does not serve business code 6099; it serves 6012, "},
      {"bureau", ""},
      {"--bureau '' bureau declarations", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args);
    KqhostRun run = Run(c.args);
    EXPECT_EQ(run.status, 2);
    // An empty message is found in any text, so those cases check the status alone.
    EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
  }
  // No refused command may leave an answer behind, not even one whose business code and result
  // were good by themselves.
  EXPECT_EQ(Json("bureau answers"), nlohmann::json::array());
}

// Pending answers: listed, replaced with a word, cleared one by one.
TEST_F(KqhostBureau, PendingAnswersAreListedReplacedAndCleared) {
  ASSERT_EQ(Run("bureau answer 6012 --result 9001 --message busy").status, 0);
  ASSERT_EQ(Run("bureau answer 6022 --no-answer").status, 0);
  KqhostRun replace = Run("bureau answer 6012 --result 8001");
  ASSERT_EQ(replace.status, 0) << replace.err;
  EXPECT_EQ(replace.out, "The bureau's next answer to 6012: result 8001; it replaces the pending result 9001, \"busy\".\n");
  // Result 0 is an answer like any other and not a way to clear: it replaces 8001 and is listed as
  // pending below.
  EXPECT_EQ(Json("bureau answer 6012 --result 0")["replaced"],
            (nlohmann::json{{"result", 8001}, {"message", ""}, {"silent", false}}));

  KqhostRun list = Run("bureau answers");
  ASSERT_EQ(list.status, 0);
  EXPECT_NE(list.out.find("6012  result 0"), std::string::npos) << list.out;
  EXPECT_NE(list.out.find("6022  no answer"), std::string::npos) << list.out;
  nlohmann::json pending = Json("bureau answers");
  ASSERT_EQ(pending.size(), 2u);
  // A silent entry also carries result 0, so only the silent flag tells it from a real answer of
  // 0.
  EXPECT_EQ(pending[1], (nlohmann::json{{"businessCode", "6022"}, {"result", 0}, {"message", ""}, {"silent", true}}));

  KqhostRun cleared = Run("bureau answer 6022 --clear");
  EXPECT_EQ(cleared.status, 0);
  EXPECT_EQ(cleared.out, "The pending answer to 6022 (no answer) is cleared.\n");
  // Clearing what is no longer pending still succeeds, so the command can be repeated; only its
  // wording changes.
  KqhostRun again = Run("bureau answer 6022 --clear");
  EXPECT_EQ(again.status, 0);
  EXPECT_EQ(again.out, "No answer to 6022 was pending; nothing to clear.\n");
  // The answer to 6012 is still pending, because a clear touches just the code it names.
  EXPECT_EQ(Json("bureau answers").size(), 1u);
}

}  // namespace
}  // namespace kq::test
