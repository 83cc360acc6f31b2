// kqhost declare send as processes do it to one another: killed at random
// moments of a send, two sends of one month at once, a row that fails the
// filing rules, a declaration that is not declarable. The bureau runs in
// the test's process, so a kill of kqhost leaves it serving.
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <random>
#include <sstream>
#include <thread>

#include <httplib.h>

#include "bureau/bureau.h"
#include "bureau/bureau_control.h"
#include "kqhost_run.h"

extern char** environ;

namespace kq::test {
namespace {

// A kqhost process started in the background, its output in files.
class KqhostProcess {
 public:
  KqhostProcess(const std::vector<std::string>& args, const std::string& out, const std::string& err) {
    std::vector<std::string> all = {KQ_KQHOST_PATH};
    all.insert(all.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& a : all) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (posix_spawn(&pid_, argv[0], &actions, nullptr, argv.data(), environ) != 0) pid_ = -1;
    posix_spawn_file_actions_destroy(&actions);
  }
  ~KqhostProcess() {
    if (pid_ > 0 && !waited_) {
      kill(pid_, SIGKILL);
      (void)Wait();
    }
  }
  void Kill() {
    if (pid_ > 0) kill(pid_, SIGKILL);
  }
  // The exit status; -1 when killed.
  int Wait() {
    int raw = 0;
    if (pid_ <= 0 || waitpid(pid_, &raw, 0) != pid_) return -1;
    waited_ = true;
    return WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  }

 private:
  pid_t pid_ = -1;
  bool waited_ = false;
};

// A stand-in for a bureau on loopback whose answers a test sets: each
// declaration request ("6012") in turn gets the next of answers (an empty
// one: no answer, held until the stand-in stops), and the question whether
// it holds a serial gets heldStatus with heldBody.
class StandInBureau {
 public:
  StandInBureau(std::vector<std::string> answers, int heldStatus, std::string heldBody)
      : answers_(std::move(answers)) {
    server_.Post(R"(/net/(\w+))", [this](const httplib::Request&, httplib::Response& res) {
      std::unique_lock lock(mutex_);
      const std::string answer = next_ < answers_.size() ? answers_[next_] : "";
      ++next_;
      if (answer.empty()) {
        stopped_.wait_for(lock, std::chrono::seconds(60), [this] { return stopping_; });
        res.status = 504;
        return;
      }
      res.set_content(answer, "application/json");
    });
    server_.Get(R"(/net/held/(.+))", [heldStatus, heldBody](const httplib::Request&, httplib::Response& res) {
      res.status = heldStatus;
      res.set_content(heldBody, "application/json");
    });
    port_ = server_.bind_to_any_port("127.0.0.1");
    thread_ = std::thread([this] { server_.listen_after_bind(); });
    for (int i = 0; i < 5000 && !server_.is_running(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  ~StandInBureau() {
    {
      std::lock_guard lock(mutex_);
      stopping_ = true;
    }
    stopped_.notify_all();
    server_.stop();
    thread_.join();
  }
  std::string Url() const { return "http://127.0.0.1:" + std::to_string(port_); }
  size_t Requests() {
    std::lock_guard lock(mutex_);
    return next_;
  }

 private:
  httplib::Server server_;
  std::thread thread_;
  int port_ = 0;
  std::mutex mutex_;
  std::condition_variable stopped_;
  bool stopping_ = false;
  std::vector<std::string> answers_;
  size_t next_ = 0;
};

class KqhostSend : public KqhostTest {
 protected:
  void SetUp() override {
    bureau::BureauConfig config;
    config.dbPath = dir_ / "bureau.db";
    config.silentHoldMs = 60000;  // a held request is let go when the bureau stops
    std::string error;
    bureau_ = bureau::Bureau::Start(config, &error);
    ASSERT_TRUE(bureau_) << error;
    ASSERT_EQ(Run("init --sample").status, 0);
    ASSERT_EQ(Run("settle generate").status, 0);
    ASSERT_EQ(Run("declare generate").status, 0);
  }
  void TearDown() override { bureau_.reset(); }

  std::string Bureau() const { return "--bureau " + bureau_->Url(); }
  std::vector<std::string> SendArgs() const {
    return {"--db", Db(), "--work", dir_ / "work", "--bureau", bureau_->Url(), "--json", "declare", "send",
            "--month", "201403"};
  }
  // The annual declaration of the month as `declare list` leaves it.
  nlohmann::json Annual() { return AnnualDeclaration(Bureau() + " "); }
  // How many times the bureau holds the serial.
  int HeldTimes(const std::string& serial) {
    std::vector<bureau::HeldDeclaration> held;
    std::string error;
    EXPECT_TRUE(bureau::FetchDeclarations(bureau_->Url(), held, nullptr, &error)) << error;
    int n = 0;
    for (const bureau::HeldDeclaration& h : held) n += h.WYSBH == serial ? 1 : 0;
    return n;
  }
  // A new declaration of the month (a new serial) in place of a sent one.
  void Redeclare() {
    Sql("DELETE FROM JWRYNDSBSBB");
    ASSERT_EQ(Run("declare generate").status, 0);
  }

  std::unique_ptr<bureau::Bureau> bureau_;
};

// Killed at 20 moments of a send, the next command finds the declaration
// sent once (the bureau holds it) or back to 未申报 (the bureau does not),
// never stuck in between.
TEST_F(KqhostSend, AKilledSendIsSettledByTheNextCommand) {
  // How long a whole send takes here, to spread the kills over it.
  const auto start = std::chrono::steady_clock::now();
  {
    KqhostProcess whole(SendArgs(), dir_ / "send.out", dir_ / "send.err");
    ASSERT_EQ(whole.Wait(), 0) << ReadFile(dir_ / "send.err");
  }
  const auto span = std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - start);
  ASSERT_EQ(Annual()["status"], "申报处理中");
  Redeclare();

  std::mt19937 random(20140301);
  int sentSeen = 0, backSeen = 0;
  for (int i = 0; i < 20; ++i) {
    SCOPED_TRACE("kill " + std::to_string(i));
    const std::string serial = Annual()["WYSBH"];
    {
      KqhostProcess send(SendArgs(), dir_ / "send.out", dir_ / "send.err");
      std::this_thread::sleep_for(std::chrono::microseconds(random() % (span.count() + 1)));
      send.Kill();
      (void)send.Wait();
    }
    const nlohmann::json after = Annual();
    ASSERT_EQ(after["WYSBH"], serial);
    const int held = HeldTimes(serial);
    EXPECT_LE(held, 1);
    if (after["status"] == "申报处理中") {
      EXPECT_EQ(held, 1);
      ++sentSeen;
    } else {
      EXPECT_EQ(after["status"], "未申报");
      EXPECT_EQ(held, 0);
      ++backSeen;
    }
    // Nothing is left for a later command to settle.
    EXPECT_EQ(Run(Bureau() + " declare list").err, "");
    if (after["status"] == "申报处理中") Redeclare();
  }
  EXPECT_EQ(sentSeen + backSeen, 20);
}

// Killed while the bureau has not taken the request: the next command
// asks the bureau, which does not hold it, and puts it back to 未申报; the
// send after that sends it once.
TEST_F(KqhostSend, AKilledSendTheBureauNeverGotIsPutBack) {
  std::string error;
  ASSERT_TRUE(bureau::SetNextAnswer(bureau_->Url(), "6012", {0, "", true}, &error)) << error;
  const std::string serial = Annual()["WYSBH"];
  {
    KqhostProcess send(SendArgs(), dir_ / "send.out", dir_ / "send.err");
    // Until the bureau holds the request without serving it (it took the
    // set answer), so the lock is stored; bounded.
    for (int i = 0; i < 3000; ++i) {
      std::vector<bureau::PendingAnswer> pending;
      ASSERT_TRUE(bureau::FetchNextAnswers(bureau_->Url(), pending, &error)) << error;
      if (pending.empty()) break;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    send.Kill();
    (void)send.Wait();
  }
  EXPECT_EQ(SqlRow("SELECT SBBZ FROM JWRYNDSBSBB WHERE BBLB = '1'")[0], "2");
  KqhostRun list = Run(Bureau() + " declare list");
  EXPECT_NE(list.out.find("did not reach the bureau; it is back to 未申报"), std::string::npos) << list.out;
  EXPECT_EQ(Annual()["status"], "未申报");
  EXPECT_EQ(HeldTimes(serial), 0);
  ASSERT_EQ(Json(Bureau() + " declare send --month 201403")["sent"], 1);
  EXPECT_EQ(HeldTimes(serial), 1);
}

// Two sends of one month at once, 20 times: the bureau receives the
// declaration once, and exactly one process says it sent it.
TEST_F(KqhostSend, TwoSendsAtOnceSendOnce) {
  for (int i = 0; i < 20; ++i) {
    SCOPED_TRACE("round " + std::to_string(i));
    const std::string serial = Annual()["WYSBH"];
    int status[2];
    {
      KqhostProcess a(SendArgs(), dir_ / "a.out", dir_ / "a.err");
      KqhostProcess b(SendArgs(), dir_ / "b.out", dir_ / "b.err");
      status[0] = a.Wait();
      status[1] = b.Wait();
    }
    int saidSent = 0;
    for (const char* name : {"a", "b"}) {
      const std::string out = ReadFile(dir_ / (std::string(name) + ".out"));
      const nlohmann::json j = nlohmann::json::parse(out, nullptr, false);
      if (j.is_object() && j.contains("sent") && j["sent"] == 1) ++saidSent;
    }
    EXPECT_EQ(saidSent, 1) << ReadFile(dir_ / "a.out") << ReadFile(dir_ / "a.err") << ReadFile(dir_ / "b.out")
                           << ReadFile(dir_ / "b.err");
    EXPECT_TRUE(status[0] == 0 || status[1] == 0);
    EXPECT_EQ(HeldTimes(serial), 1);
    EXPECT_EQ(Annual()["status"], "申报处理中");
    Redeclare();
  }
}

TEST_F(KqhostSend, ADeclarationThatCannotBeSentNamesItsStatusAndWhatItAllows) {
  ASSERT_EQ(Run(Bureau() + " declare send --month 201403").status, 0);
  const std::string serial = Annual()["WYSBH"];
  KqhostRun again = Run(Bureau() + " declare send " + serial);
  EXPECT_EQ(again.status, 1);
  EXPECT_NE(again.err.find("cannot be sent"), std::string::npos) << again.err;
  EXPECT_NE(again.err.find("申报处理中"), std::string::npos) << again.err;
  EXPECT_NE(again.err.find("feedback"), std::string::npos) << again.err;
  EXPECT_EQ(HeldTimes(serial), 1);
}

// A declaration past one of the bureau's limits is refused with a reason
// that reaches the clerk; kqhost never calls it sent, and with the limit
// back to its default the same declaration goes through.
TEST_F(KqhostSend, ADeclarationPastALimitOfTheBureauIsNeverCalledSent) {
  struct Case {
    const char* what;
    std::function<void(bureau::BureauConfig&)> limit;
    const char* message;  // part of what kqhost says
  };
  const Case cases[] = {
      {"an envelope's field", [](bureau::BureauConfig& c) { c.maxEnvelopeFieldBytes = 8; }, "is longer than 8 bytes"},
      {"the unpacked archive", [](bureau::BureauConfig& c) { c.maxUnpackedBytes = 1024; },
       "the archive unpacks to more than 1024 bytes"},
      {"the request", [](bureau::BureauConfig& c) { c.maxRequestBytes = 1024; }, "HTTP 413"},
  };
  const std::string serial = Annual()["WYSBH"];
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    bureau_.reset();
    bureau::BureauConfig config;
    config.dbPath = dir_ / "bureau.db";
    c.limit(config);
    std::string error;
    bureau_ = bureau::Bureau::Start(config, &error);
    ASSERT_TRUE(bureau_) << error;
    KqhostRun refused = Run(Bureau() + " declare send --month 201403");
    EXPECT_EQ(refused.status, 1);
    EXPECT_NE(refused.err.find(c.message), std::string::npos) << refused.err;
    EXPECT_EQ(refused.out.find("1 declaration sent"), std::string::npos) << refused.out;
    EXPECT_EQ(Annual()["status"], "未申报");
    EXPECT_EQ(HeldTimes(serial), 0);
  }
  bureau_.reset();
  bureau::BureauConfig defaults;
  defaults.dbPath = dir_ / "bureau.db";
  std::string error;
  bureau_ = bureau::Bureau::Start(defaults, &error);
  ASSERT_TRUE(bureau_) << error;
  EXPECT_EQ(Run(Bureau() + " declare send --month 201403").status, 0);
  EXPECT_EQ(HeldTimes(serial), 1);
}

TEST_F(KqhostSend, ARowThatFailsTheFilingRulesIsRefusedUnlessForced) {
  Sql("UPDATE JWRYNDSBMXB SET YNSE = -99699 WHERE rowid = (SELECT MIN(rowid) FROM JWRYNDSBMXB)");
  KqhostRun refused = Run(Bureau() + " declare send --month 201403");
  EXPECT_EQ(refused.status, 1);
  EXPECT_NE(refused.err.find("fail the filing rules"), std::string::npos) << refused.err;
  EXPECT_EQ(Annual()["status"], "未申报");
  std::vector<bureau::HeldDeclaration> held;
  std::string error;
  ASSERT_TRUE(bureau::FetchDeclarations(bureau_->Url(), held, nullptr, &error)) << error;
  EXPECT_TRUE(held.empty());

  KqhostRun forced = Run(Bureau() + " declare send --month 201403 --force");
  EXPECT_EQ(forced.status, 0) << forced.err;
  EXPECT_EQ(Annual()["status"], "申报处理中");
}

// Many failing rows: a line for each of the first ones and a count of the
// rest on standard error, the whole list in the JSON document's error.
TEST_F(KqhostSend, ARefusalOfManyRowsIsBoundedAndTheJsonListsThemAll) {
  Sql("UPDATE JWRYNDSBMXB SET YNSE = -99699");
  host::DBResult count;
  ASSERT_TRUE(OpenDb()->Select("SELECT COUNT(*) FROM JWRYNDSBMXB", {}, count));
  const size_t rows = static_cast<size_t>(count.rows[0][0].integer);
  ASSERT_GT(rows, 21u);
  const KqhostRun text = Run(Bureau() + " declare send --month 201403");
  EXPECT_EQ(text.status, 1);
  std::vector<std::string> lines;
  std::istringstream err(text.err);
  for (std::string line; std::getline(err, line);) lines.push_back(line);
  ASSERT_EQ(lines.size(), 22u) << text.err;
  EXPECT_EQ(lines[0], "kqhost: " + std::to_string(rows) +
                          " settlement rows fail the filing rules; nothing was sent (fix them, or send with --force):");
  for (const std::string& line : lines) EXPECT_EQ(line.rfind("kqhost:", 0), 0u) << line;
  EXPECT_EQ(lines[21], "kqhost:   ... and " + std::to_string(rows - 20) + " more");

  const KqhostRun json = Run(Bureau() + " --json declare send --month 201403");
  EXPECT_EQ(json.status, 1);
  const nlohmann::json j = json.json();
  EXPECT_EQ(j["error"]["code"], 1);
  ASSERT_EQ(j["error"]["rows"].size(), rows);
  EXPECT_EQ(lines[1], "kqhost:   " + j["error"]["rows"][0].get<std::string>());
  const std::string message = j["error"]["message"];
  EXPECT_NE(message.find("... and " + std::to_string(rows - 20) + " more"), std::string::npos) << message;
  EXPECT_EQ(message.find(j["error"]["rows"][20].get<std::string>()), std::string::npos) << message;
  EXPECT_EQ(Annual()["status"], "未申报");
}

TEST_F(KqhostSend, ALockHeldByAnotherProgramIsNamedAsTheCause) {
  Ref<host::SqliteDB> other = OpenDb();
  ASSERT_TRUE(other->Exec("BEGIN IMMEDIATE"));  // another program's write in progress
  for (const char* action : {"declare generate", "declare send --month 201403"}) {
    SCOPED_TRACE(action);
    KqhostRun r = Run(Bureau() + " " + std::string(action));
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("database is locked"), std::string::npos) << r.err;
  }
  ASSERT_TRUE(other->Exec("ROLLBACK"));
  EXPECT_EQ(Annual()["status"], "未申报");
  EXPECT_EQ(HeldTimes(Annual()["WYSBH"]), 0);
}

// The bureau keeps the declaration but answers long after the sender's
// three-second time-out (a margin for a loaded machine): kqhost asks it, finds the serial held and records
// the declaration as sent, which the bureau holds once.
TEST_F(KqhostSend, ASendAnsweredAfterTheTimeOutIsRecordedAsSent) {
  bureau_.reset();
  bureau::BureauConfig config;
  config.dbPath = dir_ / "bureau.db";
  config.keptAnswerDelayMs = 60000;  // let go when the bureau stops
  std::string error;
  bureau_ = bureau::Bureau::Start(config, &error);
  ASSERT_TRUE(bureau_) << error;
  const std::string serial = Annual()["WYSBH"];
  const KqhostRun r = Run(Bureau() + " --net-timeout 3 declare send --month 201403");
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err, "");
  EXPECT_NE(r.out.find("the bureau answered after the time-out; it holds " + serial +
                       ": recorded as sent\n1 declaration sent to the bureau.\n"),
            std::string::npos)
      << r.out;
  EXPECT_EQ(Annual()["status"], "申报处理中");
  EXPECT_EQ(SqlRow("SELECT SBBZ FROM JWRYNDSBSBB WHERE BBLB = '1'")[0], "2");
  EXPECT_EQ(HeldTimes(serial), 1);
}

// No answer in time and the bureau does not hold it: the failure stands,
// said with what settles it, and the later send sends it once.
TEST_F(KqhostSend, ASendWithoutAnswerTheBureauDoesNotHoldStaysUnsent) {
  std::string error;
  ASSERT_TRUE(bureau::SetNextAnswer(bureau_->Url(), "6012", {0, "", true}, &error)) << error;
  const std::string serial = Annual()["WYSBH"];
  const KqhostRun r = Run(Bureau() + " --net-timeout 3 declare send --month 201403");
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("kqhost: the declarations were not all sent: "), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("(code 9002)"), std::string::npos) << r.err;
  EXPECT_NE(r.out.find("declaration " + serial +
                       ": no answer within the time-out and the bureau does not hold it; the bureau may still be "
                       "reading it, and a later kqhost declare send of it settles it (a declaration the bureau "
                       "holds is answered as received before)\n0 declarations sent to the bureau.\n"),
            std::string::npos)
      << r.out;
  EXPECT_EQ(Annual()["status"], "未申报");
  EXPECT_EQ(HeldTimes(serial), 0);
  ASSERT_EQ(Json(Bureau() + " declare send --month 201403")["sent"], 1);
  EXPECT_EQ(HeldTimes(serial), 1);
}

// No answer in time, and the two ways the settling cannot record the send:
// the bureau cannot say whether it holds the declaration, or it holds it
// but the send once more fails too. Each time the failure stands (exit 1,
// 未申报, the entry settled) with a line saying a later send settles it, and
// the later send to the bureau sends it once.
TEST_F(KqhostSend, ASendWithoutAnswerThatCannotBeSettledNowIsLeftToALaterSend) {
  const struct {
    const char* what;
    std::vector<std::string> answers;
    int heldStatus;
    std::string heldBody;
    std::string line;
    size_t requests;
  } cases[] = {
      {"cannot say", {""}, 503, "{}", "no answer within the time-out and the bureau cannot say now whether it holds it",
       1},
      {"held, resend fails",
       {"", R"({"result": 9001, "message": "busy", "files": []})"},
       200,
       R"({"held": true})",
       "no answer within the time-out; the bureau holds it, but sending it once more failed too, and a later kqhost "
       "declare send of it settles it",
       2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string serial = Annual()["WYSBH"];
    {
      StandInBureau standIn(c.answers, c.heldStatus, c.heldBody);
      const KqhostRun r = Run("--bureau " + standIn.Url() + " --net-timeout 3 declare send --month 201403");
      EXPECT_EQ(r.status, 1);
      EXPECT_NE(r.out.find("declaration " + serial + ": " + c.line), std::string::npos) << r.out << r.err;
      EXPECT_NE(r.out.find("0 declarations sent to the bureau."), std::string::npos) << r.out;
      EXPECT_EQ(standIn.Requests(), c.requests);
    }
    EXPECT_EQ(Annual()["status"], "未申报");
    EXPECT_EQ(HeldTimes(serial), 0);
    EXPECT_FALSE(std::filesystem::exists(dir_ / ("work/sending/" + serial + ".send")));
    ASSERT_EQ(Json(Bureau() + " declare send --month 201403")["sent"], 1);
    EXPECT_EQ(HeldTimes(serial), 1);
    EXPECT_EQ(Annual()["status"], "申报处理中");
    Redeclare();
  }
}

}  // namespace
}  // namespace kq::test
