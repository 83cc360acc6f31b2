// kqbureau serve runs the bureau on its own and prints its URL.
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include "bureau/bureau.h"
#include "bureau/bureau_control.h"
#include "tests/host/temp_dir.h"

extern char** environ;

namespace kq::test {
namespace {

// The program with its standard output on a pipe; ended with the test.
class Program {
 public:
  explicit Program(std::vector<std::string> args) {
    int fds[2];
    if (pipe(fds) != 0) return;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, fds[0]);
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    if (posix_spawn(&pid_, argv[0], &actions, nullptr, argv.data(), environ) != 0) pid_ = -1;
    posix_spawn_file_actions_destroy(&actions);
    close(fds[1]);
    out_ = fds[0];
  }
  ~Program() {
    if (pid_ > 0) {
      kill(pid_, SIGTERM);
      Wait();
    }
    if (out_ >= 0) close(out_);
  }

  // The first line it prints, waiting at most ten seconds.
  std::string FirstLine() {
    std::string line;
    char c;
    while (line.find('\n') == std::string::npos) {
      pollfd p{out_, POLLIN, 0};
      if (poll(&p, 1, 10000) <= 0 || read(out_, &c, 1) != 1) break;
      line += c;
    }
    if (!line.empty() && line.back() == '\n') line.pop_back();
    return line;
  }

  // What it prints until it closes its output (it has ended then), waiting
  // at most ten seconds for each piece.
  std::string Rest() {
    std::string text;
    char buf[4096];
    for (;;) {
      pollfd p{out_, POLLIN, 0};
      if (poll(&p, 1, 10000) <= 0) break;
      const ssize_t n = read(out_, buf, sizeof buf);
      if (n <= 0) break;
      text.append(buf, static_cast<size_t>(n));
    }
    return text;
  }

  // Sends SIGTERM and answers the exit status.
  int Stop() {
    kill(pid_, SIGTERM);
    return Wait();
  }

 private:
  int Wait() {
    int status = 0;
    waitpid(pid_, &status, 0);
    pid_ = -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

  pid_t pid_ = -1;
  int out_ = -1;
};

TEST(KqbureauTest, ServePrintsItsUrlAndAnswersUntilStopped) {
  TempDir dir;
  Program bureau({KQ_KQBUREAU_PATH, "serve", "--db", dir / "bureau.db"});
  const std::string url = bureau.FirstLine();
  ASSERT_EQ(url.rfind("http://127.0.0.1:", 0), 0u) << url;

  std::string error;
  ASSERT_TRUE(bureau::SetNextAnswer(url, "6012", {9001, "busy", false}, &error)) << error;
  std::vector<bureau::HeldDeclaration> held;
  ASSERT_TRUE(bureau::FetchDeclarations(url, held, nullptr, &error)) << error;
  EXPECT_TRUE(held.empty());
  EXPECT_EQ(bureau.Stop(), 0);
}

// A port another bureau listens on is refused, not shared.
TEST(KqbureauTest, ATakenPortIsRefused) {
  TempDir dir;
  bureau::BureauConfig config;
  config.dbPath = dir / "first.db";
  std::string error;
  std::unique_ptr<bureau::Bureau> first = bureau::Bureau::Start(config, &error);
  ASSERT_TRUE(first) << error;
  const std::string port = std::to_string(first->Port());

  config.port = first->Port();
  config.dbPath = dir / "second.db";
  EXPECT_FALSE(bureau::Bureau::Start(config, &error));
  EXPECT_EQ(error, "port " + port + " is in use");

  Program second({KQ_KQBUREAU_PATH, "serve", "--db", dir / "third.db", "--port", port});
  EXPECT_EQ(second.FirstLine(), "");
  EXPECT_EQ(second.Stop(), 1);
}

TEST(KqbureauTest, BadUsageIsStatusTwo) {
  Program bureau({KQ_KQBUREAU_PATH, "serve"});
  EXPECT_EQ(bureau.FirstLine(), "");
  EXPECT_EQ(bureau.Stop(), 2);
}

// --help and --version are answers, on standard output, with status 0.
TEST(KqbureauTest, HelpAndVersionPrintToStandardOutput) {
  const struct {
    std::vector<std::string> args;
    std::string first;
  } cases[] = {
      {{KQ_KQBUREAU_PATH, "--version"}, "kqbureau 1.0.0"},
      {{KQ_KQBUREAU_PATH, "--help"}, "kqbureau serve --db FILE [--port N]: runs the tax bureau simulator on 127.0.0.1 over its own"},
      {{KQ_KQBUREAU_PATH, "serve", "--help"}, "kqbureau serve --db FILE [--port N]: runs the tax bureau simulator on 127.0.0.1 over its own"},
  };
  for (const auto& c : cases) {
    Program program(c.args);
    const std::string out = program.Rest();
    EXPECT_EQ(out.substr(0, out.find('\n')), c.first) << c.args[1];
    EXPECT_EQ(program.Stop(), 0) << c.args[1];  // ended already: the signal finds it done
  }
}

}  // namespace
}  // namespace kq::test
