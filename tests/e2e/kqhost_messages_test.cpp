// Messages a person can act on: a name that is not what it is given as, an
// empty database file, a month before the dates, a range the wrong way
// round, init on a database that exists. Each is one line of its own, and
// nothing is created or changed.
#include <gtest/gtest.h>

#include <filesystem>

#include "kqhost_run.h"

namespace kq::test {
namespace {

namespace fs = std::filesystem;

using KqhostMessages = KqhostTest;

// The names in the folder with their sizes: what a refused run must leave.
std::string Listing(const fs::path& dir) {
  std::string text;
  for (const auto& e : fs::recursive_directory_iterator(dir))
    if (e.path().filename() != "out" && e.path().filename() != "err" && e.path().filename() != "in")
      text += e.path().string() + (e.is_regular_file() ? " " + std::to_string(e.file_size()) : "/") + "\n";
  return text;
}

TEST_F(KqhostMessages, EachWrongNameOrValueHasItsOwnLineAndChangesNothing) {
  fs::create_directories(dir_ / "folder");
  File("empty.db", "");
  File("plain", "x");
  const std::string folder = dir_ / "folder", empty = dir_ / "empty.db", plain = dir_ / "plain";
  const struct {
    std::string args;
    int status;
    std::string said;
  } cases[] = {
      {"--db " + Quoted(folder) + " settle list", 2,
       "kqhost: settle list: --db " + folder + " is a folder, not a database file\n"},
      {"--db " + Quoted(folder) + " init", 2, "kqhost: init: --db " + folder + " is a folder, not a database file\n"},
      {"--db " + Quoted(empty) + " --work " + Quoted(plain) + " settle list", 2,
       "kqhost: settle list: --work " + plain + " is a file, not a folder\n"},
      {"--db " + Quoted(empty) + " settle list", 1,
       "kqhost: " + empty + " is an empty file, not a database; run kqhost init --db " + empty +
           " to make one there\n"},
      {"--db " + Quoted(empty) + " status", 1,
       "kqhost: " + empty + " is an empty file, not a database; run kqhost init --db " + empty +
           " to make one there\n"},
      {"--db " + Quoted(empty) + " import taxpayers " + Quoted(folder), 2,
       "kqhost: import: " + folder + " is a folder, not a file\n"},
      {"--month 000101 settle list", 2,
       "kqhost: settle list: --month: takes a month yyyymm from 190001 on, not '000101'; see kqhost help settle list\n"},
      {"settle list --from 201405 --to 201401", 2, "kqhost: settle list: --to 201401 is before --from 201405\n"},
  };
  const std::string before = Listing(dir_.path());
  for (const auto& c : cases) {
    const KqhostRun r = Run(c.args, "", false);
    EXPECT_EQ(r.status, c.status) << c.args;
    EXPECT_EQ(r.err, c.said) << c.args;
    EXPECT_EQ(Listing(dir_.path()), before) << c.args;
  }
}

TEST_F(KqhostMessages, InitSaysWhetherItCreatedTheDatabaseOrKeptIt) {
  const KqhostRun created = Run("init");
  ASSERT_EQ(created.status, 0) << created.err;
  EXPECT_EQ(created.out.rfind("Created the database " + Db() + ": 13 tables, 12 indexes.\n", 0), 0u) << created.out;
  ASSERT_EQ(Run("init --sample").status, 0);
  const KqhostRun kept = Run("init");
  ASSERT_EQ(kept.status, 0) << kept.err;
  EXPECT_EQ(kept.out.rfind("Database " + Db() + " exists and was kept", 0), 0u) << kept.out;
  EXPECT_EQ(Json("init")["created"], false);
  EXPECT_EQ(Json("status")["taxpayers"], 9);  // the sample stayed
}

}  // namespace
}  // namespace kq::test
