// The exchange folders under the working folder (sends/, replies/) after a
// declare send: the newest three sends of each declaration serial and the
// newest fifty answers of the last 90 days are kept, the others removed;
// never a send whose serial has a journal entry, nor a name that is not one
// of these folders', a link or a folder holding a folder.
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <set>

#include "kqhost_run.h"

namespace kq::test {
namespace {

namespace fs = std::filesystem;

class KqhostExchange : public KqhostTest {
 protected:
  void SetUp() override {
    ASSERT_EQ(Run("init --sample").status, 0);
    ASSERT_EQ(Run("settle generate").status, 0);
    ASSERT_EQ(Run("declare generate").status, 0);
    serial_ = AnnualDeclaration()["WYSBH"];
  }
  fs::path Work() const { return dir_ / "work"; }
  // A folder of one file under the working folder, changed daysAgo days ago.
  void Folder(const std::string& name, int daysAgo = 0) {
    const fs::path path = Work() / name;
    fs::create_directories(path);
    std::ofstream(path / "file.xml") << "x";
    fs::last_write_time(path, fs::file_time_type::clock::now() - std::chrono::hours(24) * daysAgo);
  }
  std::set<std::string> Names(const std::string& folder) const {
    std::set<std::string> names;
    for (const auto& e : fs::directory_iterator(Work() / folder)) names.insert(e.path().filename().string());
    return names;
  }
  std::string serial_;
};

TEST_F(KqhostExchange, ASendKeepsTheNewestFoldersAndRemovesTheRest) {
  // Four earlier sends of the month's declaration: with this one, the two
  // oldest are beyond the newest three.
  for (const char* stamp : {"20140301000000001", "20140302000000001", "20140303000000001", "20140304000000001"})
    Folder("sends/" + serial_ + "_" + stamp);
  Folder("sends/OLD_20131201000000001", 100);     // the only send of its serial, too old
  Folder("sends/RECENT_20131201000000001", 10);   // the only one, recent
  Folder("sends/BUSY_20131201000000001", 100);    // being sent by another process
  Folder("sends/notes", 100);                     // not a send's folder
  Folder("sends/NESTED_20131201000000001", 100);  // holds a folder: kept whole
  fs::create_directories(Work() / "sends/NESTED_20131201000000001/inner");
  fs::last_write_time(Work() / "sends/NESTED_20131201000000001",
                      fs::file_time_type::clock::now() - std::chrono::hours(24) * 100);
  Folder("elsewhere", 100);
  fs::create_symlink(Work() / "elsewhere", Work() / "sends/LINK_20131201000000001");
  // 52 answers: the two oldest go, and one among the newest that is too old.
  for (int i = 10; i < 62; ++i) Folder("replies/6022_17000000000" + std::to_string(i) + "_7_0", i == 55 ? 91 : 0);

  fs::create_directories(Work() / "sending");
  const int held = ::open((Work() / "sending/BUSY.send").c_str(), O_RDWR | O_CREAT, 0600);
  ASSERT_GE(held, 0);
  ASSERT_EQ(::flock(held, LOCK_EX), 0);
  const KqhostRun r = Run("--json declare send --month 201403");
  ::close(held);
  ASSERT_EQ(r.status, 0) << r.out << r.err;

  const std::set<std::string> removed = r.json()["removed"];
  EXPECT_EQ(removed, (std::set<std::string>{"sends/" + serial_ + "_20140301000000001",
                                            "sends/" + serial_ + "_20140302000000001", "sends/OLD_20131201000000001",
                                            "replies/6022_1700000000010_7_0", "replies/6022_1700000000011_7_0",
                                            "replies/6022_1700000000055_7_0"}));
  std::set<std::string> sends = Names("sends");
  size_t ofTheSerial = 0;
  for (const std::string& name : sends) ofTheSerial += name.rfind(serial_ + "_", 0) == 0;
  EXPECT_EQ(ofTheSerial, 3u);  // this send's and the two before it
  for (const char* kept : {"RECENT_20131201000000001", "BUSY_20131201000000001", "notes", "NESTED_20131201000000001",
                           "LINK_20131201000000001"})
    EXPECT_EQ(sends.count(kept), 1u) << kept;
  EXPECT_TRUE(fs::exists(Work() / "sends/NESTED_20131201000000001/file.xml"));
  EXPECT_TRUE(fs::exists(Work() / "elsewhere/file.xml"));  // a link is not followed
  EXPECT_EQ(Names("replies").size(), 49u);

  // The folder that could not be removed whole is logged; the send itself
  // is done.
  EXPECT_NE(ReadFile(Work() / "kq.log").find("an old exchange folder was not removed"), std::string::npos);
  EXPECT_EQ(AnnualDeclaration()["status"], "申报处理中");
}

}  // namespace
}  // namespace kq::test
