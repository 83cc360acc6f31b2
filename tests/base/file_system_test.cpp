// The file system behind Files(): owner-only modes, exclusive creation that
// never follows a link, atomic replacement, reading in pieces, and the
// double that fails the k-th operation.
#include "kq/base/file_system.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "kq/base/faulty_files.h"

namespace kq {
namespace {

namespace fs = std::filesystem;

// Each test works in a directory of its own, named from the process id and the test's name, so
// test processes running side by side do not meet on the same files.
class FileSystemTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("kq_fs_" + std::to_string(::getpid()) + "_" +
                                        ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // A run that was killed skips TearDown, and a later process can get the same id. Names left
    // behind would make the exclusive-creation calls fail, so the directory starts empty.
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }
  std::string Path(const std::string& name) const { return (dir_ / name).string(); }
  static mode_t Mode(const std::string& p) {
    // lstat reports on the name itself; stat would follow a link and give the mode of its target.
    // If the call fails, the zeroed struct makes the result 0, which matches neither 0600 nor
    // 0700.
    struct stat st{};
    EXPECT_EQ(::lstat(p.c_str(), &st), 0) << p;
    return st.st_mode & 0777;
  }
  fs::path dir_;
};

TEST_F(FileSystemTest, CreatesOwnerOnlyWhateverTheUmask) {
  // With a umask of 0 the modes on disk are those the calls asked for. Under 077, a request for
  // 0666 would also end as 0600 and the test would prove nothing.
  mode_t old = ::umask(0);
  ASSERT_TRUE(Files().WriteFile(Path("a"), "x").ok());
  ASSERT_TRUE(Files().WriteFileAtomic(Path("b"), "x").ok());
  ASSERT_TRUE(Files().AppendFile(Path("c"), "x").ok());
  ASSERT_TRUE(Files().CreateDirs(Path("d/e/f")).ok());
  ASSERT_TRUE(Files().CreateNewDir(Path("g")).ok());
  std::string temp;
  ASSERT_TRUE(Files().CreateTempFile(Path("g"), "r_", ".~tmp", &temp).ok());
  ::umask(old);
  for (const char* f : {"a", "b", "c"}) EXPECT_EQ(Mode(Path(f)), 0600u) << f;
  // CreateDirs makes three levels in one call; the parents it creates on the way must be as
  // private as the last one.
  for (const char* d : {"d", "d/e", "d/e/f", "g"}) EXPECT_EQ(Mode(Path(d)), 0700u) << d;
  EXPECT_EQ(Mode(temp), 0600u);
  // rfind with start position 0 can match at the beginning or not at all, so this is a prefix
  // test. The 5 on the next line is the length of ".~tmp".
  EXPECT_EQ(temp.rfind(Path("g/r_"), 0), 0u);
  EXPECT_EQ(temp.substr(temp.size() - 5), ".~tmp");
}

TEST_F(FileSystemTest, ExclusiveCreationRefusesEveryExistingName) {
  ASSERT_TRUE(Files().WriteFile(Path("target"), "keep").ok());
  fs::create_symlink(Path("target"), Path("link"));
  // The target of this link does not exist, so a creation that followed the link would succeed and
  // make "nowhere". The last check of the test looks for that file.
  fs::create_symlink(Path("nowhere"), Path("dangling"));
  fs::create_directory(Path("folder"));
  for (const char* name : {"target", "link", "dangling", "folder"}) {
    EXPECT_FALSE(Files().WriteNewFile(Path(name), "new").ok()) << name;
    EXPECT_FALSE(Files().CreateNewDir(Path(name)).ok()) << name;
  }
  EXPECT_FALSE(Files().WriteFile(Path("link"), "through").ok()) << "a link is never written through";
  std::string bytes;
  ASSERT_TRUE(Files().ReadFile(Path("target"), &bytes).ok());
  EXPECT_EQ(bytes, "keep");
  EXPECT_FALSE(Files().Exists(Path("nowhere")));
}

TEST_F(FileSystemTest, StreamsAndReplacesAtomically) {
  std::unique_ptr<WritableFile> out;
  ASSERT_TRUE(Files().OpenWritable(Path("s"), true, &out).ok());
  ASSERT_TRUE(out->Append("ab").ok());
  ASSERT_TRUE(out->Append("cd").ok());
  ASSERT_TRUE(out->Close().ok());
  // A second Close reports success again, while an Append after it is an error returned as a
  // status.
  ASSERT_TRUE(out->Close().ok());
  EXPECT_FALSE(out->Append("x").ok());
  std::string bytes;
  ASSERT_TRUE(Files().ReadFile(Path("s"), &bytes).ok());
  EXPECT_EQ(bytes, "abcd");
  ASSERT_TRUE(Files().WriteFileAtomic(Path("s"), "new").ok());
  ASSERT_TRUE(Files().ReadFile(Path("s"), &bytes).ok());
  EXPECT_EQ(bytes, "new");
  // The distance between the iterators is the number of entries in the directory: "s" alone,
  // because the temporary was renamed or removed.
  EXPECT_EQ(std::distance(fs::directory_iterator(dir_), fs::directory_iterator()), 1) << "no temporary left";
  EXPECT_FALSE(Files().ReadFile(Path("missing"), &bytes).ok());
  // Removing a name that is not there counts as success, unlike reading it.
  EXPECT_TRUE(Files().Remove(Path("missing")).ok());
  EXPECT_FALSE(Files().CreateDirs(Path("s/sub")).ok()) << "a file stands where the folder goes";
}

TEST_F(FileSystemTest, CopiesInPiecesAndNeverThroughALink) {
  // Longer than one piece of the copy, with bytes that show a piece out of place.
  std::string big;
  // The pattern repeats every 251 bytes, an odd prime, so a piece shifted by a power of two such
  // as 4096 or 65536 does not line up with it again.
  for (int i = 0; i < 200000; ++i) big += static_cast<char>(i * 7 % 251);
  ASSERT_TRUE(Files().WriteFile(Path("from"), big).ok());
  // The old file is 100000 bytes longer than the copy, so a target that was not truncated would
  // end in a tail of 'x'.
  ASSERT_TRUE(Files().WriteFile(Path("to"), std::string(300000, 'x')).ok());
  ASSERT_TRUE(Files().CopyFile(Path("from"), Path("to")).ok());
  std::string bytes;
  ASSERT_TRUE(Files().ReadFile(Path("to"), &bytes).ok());
  // EXPECT_TRUE on the comparison keeps a failure from printing both 200000-byte strings, as
  // EXPECT_EQ would.
  EXPECT_TRUE(bytes == big) << "a longer old file is cut to the copy";
  EXPECT_EQ(Mode(Path("to")), 0600u);

  fs::create_symlink(Path("kept"), Path("link"));
  EXPECT_FALSE(Files().CopyFile(Path("from"), Path("link")).ok());
  EXPECT_FALSE(Files().Exists(Path("kept")));
  EXPECT_FALSE(Files().CopyFile(Path("missing"), Path("new")).ok());
  EXPECT_FALSE(Files().Exists(Path("new"))) << "nothing is made from a file that is not there";
}

TEST_F(FileSystemTest, FaultyDoubleFailsTheKthOperationOnly) {
  // Open, two appends, close: four operations; each k fails exactly its own.
  for (int k = 1; k <= 5; ++k) {
    FaultyFiles faulty;
    // Constructing the double installs it behind Files(), and leaving the loop body takes it out
    // again. The file handle is declared later and so is destroyed first, while the double still
    // exists.
    EXPECT_EQ(&Files(), &faulty);
    faulty.FailAt(k);
    std::unique_ptr<WritableFile> out;
    // A default Status is ok, so steps that are skipped after a failed open read as successes; the
    // checks below leave them out.
    Status steps[4];
    steps[0] = Files().OpenWritable(Path("f"), false, &out);
    if (steps[0].ok()) {
      steps[1] = out->Append("a");
      steps[2] = out->Append("b");
      steps[3] = out->Close();
    }
    for (int i = 0; i < 4; ++i) {
      if (i + 1 == k) {
        EXPECT_FALSE(steps[i].ok()) << "k=" << k;
        EXPECT_NE(steps[i].text().find("injected"), std::string::npos);
      } else if (k > 1 || i == 0) {
        EXPECT_TRUE(steps[i].ok()) << "k=" << k << " step " << i;
      }
    }
    EXPECT_EQ(faulty.Fired(), k <= 4);
    // The failing operation is counted too. With k = 1 the open is the sole attempt; with k = 2
    // the failed append is followed by another append and the close, giving 4.
    EXPECT_EQ(faulty.Count(), k == 1 ? 1 : 4);
  }
  EXPECT_EQ(&Files(), &RealFiles()) << "the double restores the real one";
}

TEST_F(FileSystemTest, ReadsInPiecesAndSeeksBack) {
  ASSERT_TRUE(Files().WriteFile(Path("r"), "abcdefg").ok());
  std::unique_ptr<ReadableFile> in;
  ASSERT_TRUE(Files().OpenReadable(Path("r"), &in).ok());
  std::string piece;
  std::string pieces;
  for (int i = 0; i < 10; ++i) {  // 7 bytes in pieces of 3: three reads, then the end
    ASSERT_TRUE(in->Read(3, &piece).ok());
    // The end of the file is an ok status with an empty piece, not an error. The bound of 10 keeps
    // a reader that does not reach its end from looping forever.
    if (piece.empty()) break;
    pieces += piece + "|";
  }
  EXPECT_EQ(pieces, "abc|def|g|");
  // The offset counts from the start of the file: 2 lands on 'c' although the reads before had
  // reached the end. Asking for 100 bytes then returns the 5 that remain.
  ASSERT_TRUE(in->Seek(2).ok());
  ASSERT_TRUE(in->Read(100, &piece).ok());
  EXPECT_EQ(piece, "cdefg");
  EXPECT_FALSE(Files().OpenReadable(Path("missing"), &in).ok());
  ASSERT_TRUE(Files().CreateNewDir(Path("folder")).ok());
  const Status folder = Files().OpenReadable(Path("folder"), &in);
  EXPECT_NE(folder.text().find("not a regular file"), std::string::npos) << folder.text();
}

TEST_F(FileSystemTest, FaultyDoubleFailsTheKthReadOrSeek) {
  // Written before a double exists, so this operation does not enter its count.
  ASSERT_TRUE(Files().WriteFile(Path("r"), "abc").ok());
  // Open, read, seek, read: four operations; each k fails exactly its own,
  // and a failed read hands out nothing.
  for (int k = 1; k <= 4; ++k) {
    FaultyFiles faulty;
    faulty.FailAt(k);
    std::unique_ptr<ReadableFile> in;
    const Status opened = Files().OpenReadable(Path("r"), &in);
    EXPECT_EQ(opened.ok(), k != 1) << "k=" << k;
    if (!opened.ok()) continue;
    // Non-empty start values show that a failed read clears its output instead of leaving the old
    // text there.
    std::string first = "stale", second = "stale";
    const bool readOk = in->Read(10, &first).ok();
    const bool seekOk = in->Seek(1).ok();
    const bool againOk = in->Read(10, &second).ok();
    EXPECT_EQ(readOk, k != 2) << "k=" << k;
    EXPECT_EQ(seekOk, k != 3) << "k=" << k;
    EXPECT_EQ(againOk, k != 4) << "k=" << k;
    // With k = 2 the first read fails and gives nothing, yet the seek to 1 still works and the
    // second read gets "bc".
    EXPECT_EQ(first, k == 2 ? "" : "abc") << "k=" << k;
    // After a failed seek the position stays at the end.
    EXPECT_EQ(second, k >= 3 ? "" : "bc") << "k=" << k;
    EXPECT_EQ(faulty.Count(), 4);
  }
}

TEST(StatusTest, OkIsEmptyAndErrorsCarryCodeAndText) {
  Status ok;
  EXPECT_TRUE(ok.ok());
  EXPECT_EQ(ok.code(), 0);
  EXPECT_EQ(ok.text(), "");
  Status e = Status::Error(1000002, "执行数据库操作失败，请联系服务商。");
  Status copy = e;
  EXPECT_FALSE(copy.ok());
  EXPECT_EQ(copy.code(), 1000002);
  EXPECT_EQ(copy.text(), e.text());
  // KQ_RETURN_IF_ERROR returns from the function around it, so it needs one that returns Status.
  // With true the lambda leaves with code 1; with false it goes on to code 2.
  auto chain = [](bool fail) -> Status {
    KQ_RETURN_IF_ERROR(fail ? Status::Error(1, "first") : Status());
    return Status::Error(2, "second");
  };
  EXPECT_EQ(chain(true).code(), 1);
  EXPECT_EQ(chain(false).code(), 2);
}

}  // namespace
}  // namespace kq
