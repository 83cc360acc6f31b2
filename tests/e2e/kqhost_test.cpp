// The built kqhost, run as a user runs it.
#include <sys/wait.h>

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <filesystem>

#include <nlohmann/json.hpp>

#include "../host/temp_dir.h"
#include "host/sqlite_db.h"

namespace kq {
namespace {

struct Outcome {
  int status = -1;
  std::string out;  // standard output
};

// Runs kqhost with the arguments (standard error goes to the test's log).
Outcome Kqhost(const std::string& args) {
  Outcome run;
  std::string cmd = std::string(KQ_KQHOST_PATH) + " " + args;
  std::FILE* p = popen(cmd.c_str(), "r");
  if (!p) return run;
  std::array<char, 4096> buf;
  size_t n;
  while ((n = std::fread(buf.data(), 1, buf.size(), p)) > 0) run.out.append(buf.data(), n);
  int raw = pclose(p);
  run.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  return run;
}

std::string Quoted(const std::string& s) { return "'" + s + "'"; }

TEST(Kqhost, InitCreatesTheDatabaseAndRunsAgain) {
  test::TempDir dir;
  std::string global = "--db " + Quoted(dir / "kq.db") + " --work " + Quoted(dir / "work");
  Outcome first = Kqhost(global + " init");
  ASSERT_EQ(first.status, 0) << first.out;
  EXPECT_NE(first.out.find("13 tables"), std::string::npos) << first.out;
  EXPECT_TRUE(std::filesystem::is_directory(dir / "work"));

  Outcome again = Kqhost("init --sample --json " + global);  // global options after the command too
  ASSERT_EQ(again.status, 0) << again.out;
  nlohmann::json j = nlohmann::json::parse(again.out);
  EXPECT_EQ(j["agent"]["KJYWRID"], 1);
  EXPECT_EQ(j["tables"].size(), 13u);
  EXPECT_TRUE(j.contains("sample"));

  std::string error;
  Ref<host::SqliteDB> db = host::SqliteDB::Open(dir / "kq.db", &error);
  ASSERT_TRUE(db) << error;
  host::DBResult rows;
  ASSERT_TRUE(db->Select("SELECT COUNT(*) FROM KJYWRXX", {}, rows));
  EXPECT_EQ(rows.rows[0][0].integer, 1);
}

TEST(Kqhost, BadUsageExitsWithTwo) {
  test::TempDir dir;
  const char* bad[] = {"", "nosuch", "init --bogus", "--month 2014 init", "--month 201413 init", "demo --out",
                       "--db"};
  for (const char* args : bad) {
    std::string cmd = std::string("--work ") + Quoted(dir / "w") + " --db " + Quoted(dir / "kq.db") + " " + args;
    if (std::string(args) == "--db") cmd = args;
    EXPECT_EQ(Kqhost(cmd + " 2>/dev/null").status, 2) << args;
  }
  EXPECT_FALSE(std::filesystem::exists(dir / "kq.db"));
  std::filesystem::create_directories(dir / "full");
  std::fclose(std::fopen((dir / "full/x").c_str(), "w"));
  EXPECT_EQ(Kqhost("demo --out " + Quoted(dir / "full") + " 2>/dev/null").status, 2);
}

TEST(Kqhost, HelpOnEveryCommand) {
  Outcome general = Kqhost("--help");
  EXPECT_EQ(general.status, 0);
  for (const char* command : {"init", "demo"}) {
    EXPECT_NE(general.out.find(std::string("  ") + command), std::string::npos) << command;
    Outcome help = Kqhost(std::string(command) + " --help");
    EXPECT_EQ(help.status, 0) << command;
    EXPECT_EQ(help.out.rfind(std::string("usage: kqhost [global options] ") + command, 0), 0u) << help.out;
  }
}

TEST(Kqhost, DemoLoadsTheModuleAndFindsItsServices) {
  test::TempDir dir;
  Outcome init = Kqhost("--db " + Quoted(dir / "kq.db") + " --work " + Quoted(dir / "work") + " init");
  ASSERT_EQ(init.status, 0) << init.out;

  Outcome demo = Kqhost("--json demo --out " + Quoted(dir / "demo"));
  ASSERT_EQ(demo.status, 0) << demo.out;
  nlohmann::json j = nlohmann::json::parse(demo.out);
  const char* keys[] = {"{820A925B-3AAE-4FAB-812A-EED4A8555738}", "{FC918F78-7B69-4E2F-B82F-77524041BA28}",
                        "{A941A769-D29B-407E-8DA9-8090B7B97671}"};
  ASSERT_EQ(j["services"].size(), 3u);
  for (size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(j["services"][i]["key"], keys[i]);
    EXPECT_TRUE(j["services"][i]["found"].get<bool>()) << j["services"][i].dump();
  }
  EXPECT_TRUE(std::filesystem::exists(dir / "demo/kq.db"));
  EXPECT_TRUE(std::filesystem::is_directory(dir / "demo/work"));
}

}  // namespace
}  // namespace kq
