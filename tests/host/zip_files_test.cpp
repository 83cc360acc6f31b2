// Zip and Unzip of the base functions over real archives.
#include <sys/stat.h>
#include <zip.h>

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>

#include "host/base_funcs.h"
#include "host/zip_files.h"
#include "host_fixture.h"
#include "temp_dir.h"

namespace kq::host {
namespace {
namespace fs = std::filesystem;

// The temporary stream is closed at the end of the statement, so the bytes are in the file before
// the caller's next line runs. An existing file is truncated. The parent folder has to exist
// already, since opening a stream creates none.
void WriteFile(const std::string& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

// A file that can't be opened reads as an empty string, the same as an empty file, so a test that
// cares about the difference also checks fs::exists.
std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

// A member of a test archive: its name, its content and whether it is a
// symbolic link (its content then names the link's target).
struct TestMember {
  std::string name;
  std::string data;
  bool link = false;
};

void MakeArchive(const std::string& path, const std::vector<TestMember>& members) {
  int code = 0;
  // ZIP_TRUNCATE starts from an empty archive even if the path exists. libzip only queues the
  // members below and writes the file in zip_close.
  zip_t* za = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &code);
  ASSERT_TRUE(za);
  for (const TestMember& m : members) {
    // libzip frees the copy when it is done with it (an empty one is none).
    char* data = m.data.empty() ? nullptr : static_cast<char*>(malloc(m.data.size()));
    if (data) memcpy(data, m.data.data(), m.data.size());
    zip_source_t* src = zip_source_buffer(za, data, m.data.size(), data != nullptr);
    // Without the overwrite flag libzip refuses a name the archive already holds, so two members
    // of one identical name can't be built here. The test that needs them renames one with
    // PatchFile afterwards.
    const zip_int64_t index = zip_file_add(za, m.name.c_str(), src, ZIP_FL_ENC_RAW);
    ASSERT_GE(index, 0) << m.name;
    if (m.link) {
      // For a Unix member the file mode sits in the upper 16 bits of the external attributes,
      // hence the shift: S_IFLNK | 0777 is 0xA1FF, stored as 0xA1FF0000. Without this the member
      // would be an ordinary file holding the target's name.
      ASSERT_EQ(zip_file_set_external_attributes(za, static_cast<zip_uint64_t>(index), 0, ZIP_OPSYS_UNIX,
                                                 static_cast<zip_uint32_t>(S_IFLNK | 0777) << 16),
                0);
    }
  }
  ASSERT_EQ(zip_close(za), 0);
}

// An archive with the members as named, each holding its own name.
void MakeArchiveOfNames(const std::string& path, const std::vector<std::string>& names) {
  std::vector<TestMember> members;
  for (const std::string& n : names) members.push_back({n, n});
  MakeArchive(path, members);
}

// Replaces every occurrence of from by to (of the same length) in a file.
void PatchFile(const std::string& path, const std::string& from, const std::string& to) {
  // Equal length matters because a ZIP file records offsets and sizes; a longer or shorter text
  // would shift everything behind it. A member name stands in both the local header and the
  // central directory, and replacing every occurrence keeps the two in agreement.
  std::string bytes = ReadFile(path);
  // The search goes on behind the text just written, so a replacement that itself contains the
  // searched text can't loop forever.
  for (size_t at = bytes.find(from); at != std::string::npos; at = bytes.find(from, at + to.size()))
    bytes.replace(at, from.size(), to);
  WriteFile(path, bytes);
}

// Everything under a folder: each path with its kind and content (a link by
// its target), so a test sees any file, folder or link that appeared or
// changed.
std::map<std::string, std::string> Tree(const std::string& root) {
  std::map<std::string, std::string> out;
  for (const auto& e : fs::recursive_directory_iterator(root)) {
    const std::string rel = fs::relative(e.path(), root).string();
    // The link test comes first because is_directory follows links and would report a link to a
    // folder as a folder. The iterator doesn't descend into linked folders by default.
    if (e.is_symlink())
      out[rel] = "link " + fs::read_symlink(e.path()).string();
    else if (e.is_directory())
      out[rel] = "folder";
    else
      out[rel] = "file " + ReadFile(e.path().string());
  }
  return out;
}

class ZipTest : public ::testing::Test {
 protected:
  // Declared before funcs_, whose initializer uses its path; members are built in this order and
  // destroyed in reverse, so the folder outlives the functions working in it.
  test::TempDir dir_;
  Ref<BaseFuncs> funcs_ = MakeRef<BaseFuncs>(dir_.path() + "/");
};

TEST_F(ZipTest, RoundTrip) {
  fs::create_directories(dir_ / "in");
  WriteFile(dir_ / "in/TaxMLBd_BDA0610135.xml", "<?xml version=\"1.0\" encoding=\"UTF-8\"?><a>张三</a>");
  WriteFile(dir_ / "in/empty.txt", "");
  std::string archive = dir_ / "out.zip";
  // The list has one path per line, here with a line end after the last one too. Only the file
  // name goes into the archive, not the folder: in/empty.txt comes out below as x/empty.txt.
  ASSERT_TRUE(funcs_->Zip(archive, (dir_ / "in/TaxMLBd_BDA0610135.xml") + "\r\n" + (dir_ / "in/empty.txt") + "\r\n"))
      << funcs_->lastError();

  std::string files;
  ASSERT_TRUE(funcs_->Unzip(archive, dir_ / "x", files)) << funcs_->lastError();
  // The result keeps the order of the archive and, unlike the list given to Zip, has no line end
  // after the last path.
  EXPECT_EQ(files, (dir_ / "x/TaxMLBd_BDA0610135.xml") + "\r\n" + (dir_ / "x/empty.txt"));
  EXPECT_EQ(ReadFile(dir_ / "x/TaxMLBd_BDA0610135.xml"), ReadFile(dir_ / "in/TaxMLBd_BDA0610135.xml"));
  // Comparing contents would prove nothing for this file, as ReadFile gives an empty string for a
  // missing one as well.
  EXPECT_TRUE(fs::exists(dir_ / "x/empty.txt"));
  // The archive and what comes out of it are the owner's alone.
  for (const std::string& f : {archive, dir_ / "x/TaxMLBd_BDA0610135.xml"}) {
    SCOPED_TRACE(f);
    // The comparison is for equality, so a read bit for the group fails it just as a missing owner
    // bit does.
    EXPECT_EQ(fs::status(f).permissions() & fs::perms::all, fs::perms::owner_read | fs::perms::owner_write);
  }
}

TEST_F(ZipTest, ZipFailsWithoutLeavingAnArchive) {
  WriteFile(dir_ / "a.txt", "a");
  // The good file comes first, so the failure is met with one usable entry already in the list.
  EXPECT_FALSE(funcs_->Zip(dir_ / "bad.zip", (dir_ / "a.txt") + "\r\n" + (dir_ / "missing.txt")));
  EXPECT_FALSE(fs::exists(dir_ / "bad.zip"));
  fs::create_directories(dir_ / "sub");
  WriteFile(dir_ / "sub/a.txt", "other");
  // Both paths reduce to the member name a.txt, which one archive can't hold twice.
  EXPECT_FALSE(funcs_->Zip(dir_ / "bad.zip", (dir_ / "a.txt") + "\r\n" + (dir_ / "sub/a.txt")));  // one name twice
  EXPECT_FALSE(funcs_->Zip(dir_ / "bad.zip", ""));
  EXPECT_FALSE(fs::exists(dir_ / "bad.zip"));
  std::string files;
  EXPECT_FALSE(funcs_->Unzip(dir_ / "missing.zip", dir_ / "x", files));
  EXPECT_EQ(files, "");
}

TEST_F(ZipTest, UnzipRefusesMembersOutsideTheFolderAndExtractsNothing) {
  std::string archive = dir_ / "hostile.zip";
  // Usable names stand before and after the bad ones to show that one bad name refuses the whole
  // archive. The name sub/../../up.txt goes one folder down and two up, so it ends one level above
  // the target; the backslash and drive forms must be refused on every platform.
  MakeArchiveOfNames(archive, {"ok.txt", "../escaped.txt", "/tmp/absolute-kqtest.txt", "sub/../../up.txt",
                        "..\\back.txt", "C:/drive.txt", "sub/inner.txt"});
  fs::create_directories(dir_ / "target");
  // Taken after the target is made, so the comparison at the end also demands that a folder which
  // existed before the call is still there.
  const auto before = Tree(dir_.path());
  std::string files;
  EXPECT_FALSE(funcs_->Unzip(archive, dir_ / "target", files));
  EXPECT_EQ(files, "");
  // Tree looks only below dir_, so the place named by the absolute member needs a check of its
  // own.
  EXPECT_FALSE(fs::exists("/tmp/absolute-kqtest.txt"));
  EXPECT_EQ(Tree(dir_.path()), before);
}

// Each hostile archive is refused as a whole: the result is false, nothing
// of it is left in the target folder (not even the members before the bad
// one, nor the folder when Unzip made it) and nothing outside is touched.
TEST_F(ZipTest, UnzipRefusesHostileArchivesLeavingNothing) {
  struct Case {
    const char* what;
    // Builds the archive and, where the case needs it, puts something into the target first. A
    // case that leaves the target alone lets Unzip start without the folder.
    std::function<void(const std::string& archive, const std::string& target)> make;
    uint64_t limit = kDefaultUnzipLimit;
  };
  // Lies inside dir_ but beside the targets, so the Tree comparison notices a write that escapes
  // into it.
  const std::string outside = dir_ / "outside";
  const Case cases[] = {
      {"a symbolic link member",
       [&](const std::string& a, const std::string&) {
         MakeArchive(a, {{"ok.txt", "ok"}, {"passwd", "/etc/passwd", true}, {"later.txt", "later"}});
       }},
      {"a link member pointing outside, then a file through it",
       [&](const std::string& a, const std::string&) {
         // If the link were created, the next member's path would lead through it and overwrite
         // outside/victim.txt.
         MakeArchive(a, {{"sub/a.txt", "a"}, {"out", outside, true}, {"out/victim.txt", "overwritten"}});
       }},
      {"two members of one name",
       [&](const std::string& a, const std::string&) {
         MakeArchive(a, {{"sub/a.txt", "first"}, {"sub/b.txt", "second"}});
         // Both names have nine characters, so the patched archive stays well formed and lists
         // sub/a.txt twice.
         PatchFile(a, "sub/b.txt", "sub/a.txt");
       }},
      {"two names of one place", [&](const std::string& a,
                                     const std::string&) { MakeArchive(a, {{"x/ok.txt", "1"}, {"x//./ok.txt", "2"}}); }},
      {"a link to outside planted as a folder of the target",
       [&](const std::string& a, const std::string& t) {
         fs::create_directories(t);
         fs::create_directory_symlink(outside, t + "/sub");
         MakeArchive(a, {{"first.txt", "1"}, {"sub/victim.txt", "overwritten"}});
       }},
      {"a link to outside planted deeper in the target",
       [&](const std::string& a, const std::string& t) {
         // The link is the third level of the path, so checking only the first folder of a member
         // name wouldn't find it.
         fs::create_directories(t + "/a/b");
         fs::create_directory_symlink(outside, t + "/a/b/c");
         MakeArchive(a, {{"a/b/c/d/new.txt", "new"}});
       }},
      {"a link to an outside file planted at a member's place",
       [&](const std::string& a, const std::string& t) {
         fs::create_directories(t);
         fs::create_symlink(outside + "/victim.txt", t + "/victim.txt");
         MakeArchive(a, {{"victim.txt", "overwritten"}});
       }},
      {"a folder standing at a file member's place",
       [&](const std::string& a, const std::string& t) {
         // Despite its name, taken.txt is created as a folder here. The member one.txt precedes
         // it, so a file written before the clash would show up as a leftover.
         fs::create_directories(t + "/taken.txt");
         MakeArchive(a, {{"one.txt", "1"}, {"taken.txt", "2"}});
       }},
      {"a file member and a member inside it",
       [&](const std::string& a, const std::string&) {
         // The name f would have to be a file and a folder at once; nothing in the target causes
         // this clash, only the archive itself.
         MakeArchive(a, {{"made/one.txt", "1"}, {"f", "file"}, {"f/inner.txt", "2"}});
       }},
      {"a zip bomb past the limit",
       [&](const std::string& a, const std::string&) {
         // 4 MiB of zeros pack into very little, so the archive's own size gives no warning; the
         // unpacked size is four times the limit of 1 MiB.
         MakeArchive(a, {{"small.txt", "small"}, {"bomb.bin", std::string(4 << 20, '\0')}});
       },
       1 << 20},
      {"a member bigger than its declared size",
       [&](const std::string& a, const std::string&) {
         MakeArchive(a, {{"bomb.bin", std::string(4 << 20, 'z')}});
         // The local header and the central directory both declare 4 MiB.
         const uint32_t real = 4u << 20, small = 1000;
         // After the patch the member declares 1000 bytes, well under the 1 MiB limit, yet unpacks
         // to 4 MiB, so trusting the declared size isn't enough. The four bytes are taken in the
         // machine's memory order, which matches the format's little-endian fields on a
         // little-endian machine.
         PatchFile(a, std::string(reinterpret_cast<const char*>(&real), 4),
                   std::string(reinterpret_cast<const char*>(&small), 4));
       },
       1 << 20},
      {"a damaged archive", [&](const std::string& a, const std::string&) { WriteFile(a, "PK\x03\x04 no zip"); }},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string archive = dir_ / ("hostile" + std::to_string(n) + ".zip");
    // The increment belongs to this second use, so archive and target of a case share one number.
    // The target is two levels deep, and neither level exists unless the case makes it.
    const std::string target = dir_ / ("target" + std::to_string(n++) + "/new");
    // Rebuilt for each case, so damage done in one can't hide or cause a failure in the next.
    fs::remove_all(outside);
    fs::create_directories(outside);
    WriteFile(outside + "/victim.txt", "untouched");
    c.make(archive, target);
    // Taken after make, so whatever the case planted counts as state that must survive, and a
    // parent folder left behind by Unzip counts as a difference.
    const auto before = Tree(dir_.path());
    std::vector<std::string> extracted;
    std::string error;
    EXPECT_FALSE(UnzipFiles(archive, target, extracted, &error, c.limit));
    EXPECT_FALSE(error.empty());
    EXPECT_TRUE(extracted.empty());
    EXPECT_EQ(Tree(dir_.path()), before);
  }
}

TEST_F(ZipTest, UnzipReplacesFilesAndKeepsTheFolderAndTheLimit) {
  const std::string target = dir_ / "target";
  fs::create_directories(target + "/sub");
  WriteFile(target + "/sub/a.txt", "old");
  WriteFile(target + "/keep.txt", "kept");
  const std::string archive = dir_ / "a.zip";
  // The members cover a folder entry, a file that replaces an old one, a name with a leading ./
  // and a file in a folder not there yet.
  MakeArchive(archive, {{"sub/", ""}, {"sub/a.txt", "new"}, {"./b/c.txt", "c"}, {"exact.bin", std::string(1000, 'x')}});
  std::vector<std::string> extracted;
  std::string error;
  // The limit is exactly the sum of the contents: 1000 for exact.bin, 3 for "new" and 1 for "c".
  // It is inclusive, so 1004 bytes pass at 1004.
  ASSERT_TRUE(UnzipFiles(archive, target, extracted, &error, 1000 + 3 + 1)) << error;
  // Only files are listed, in archive order and with cleaned paths; the entry sub/ doesn't appear.
  EXPECT_EQ(extracted, (std::vector<std::string>{target + "/sub/a.txt", target + "/b/c.txt", target + "/exact.bin"}));
  EXPECT_EQ(Tree(target), (std::map<std::string, std::string>{{"sub", "folder"},
                                                               {"sub/a.txt", "file new"},
                                                               {"b", "folder"},
                                                               {"b/c.txt", "file c"},
                                                               {"exact.bin", "file " + std::string(1000, 'x')},
                                                               {"keep.txt", "file kept"}}));
  // One byte less than the members hold is refused, and the files stay.
  EXPECT_FALSE(UnzipFiles(archive, dir_ / "other", extracted, &error, 1000 + 3));
  EXPECT_FALSE(fs::exists(dir_ / "other"));
}

// The limit is the host's setting UnzipSizeLimit (its default in the stored
// starting values); a setting that is no byte count refuses every archive.
class UnzipSettingTest : public test::HostTest {};

TEST_F(UnzipSettingTest, TheLimitIsTheHostSetting) {
  // The fallback is empty, so this fails if the setting isn't stored at all.
  EXPECT_EQ(parts().sysConfig->Setting(kUnzipLimitSetting, ""), std::to_string(kDefaultUnzipLimit));
  const std::string archive = dir_ / "a.zip";
  MakeArchive(archive, {{"a.bin", std::string(2000, 'a')}});
  std::string files;
  IBaseFuncs* funcs = parts().baseFuncs.get();
  EXPECT_TRUE(funcs->Unzip(archive, dir_ / "x1", files)) << parts().baseFuncs->lastError();
  // The new value counts from the next Unzip on, with the same objects. The member has 2000 bytes,
  // so 1999 refuses it and 2000 lets it through.
  ASSERT_TRUE(parts().sysConfig->SetSetting(kUnzipLimitSetting, "1999"));
  EXPECT_FALSE(funcs->Unzip(archive, dir_ / "x2", files));
  EXPECT_FALSE(fs::exists(dir_ / "x2"));
  ASSERT_TRUE(parts().sysConfig->SetSetting(kUnzipLimitSetting, "2000"));
  EXPECT_TRUE(funcs->Unzip(archive, dir_ / "x3", files));
  // In turn: zero, a negative number, an exponent, a unit behind the number, and a value too large
  // for 64 bits.
  for (const char* bad : {"0", "-1", "1e6", "100 MB", "99999999999999999999999"}) {
    ASSERT_TRUE(parts().sysConfig->SetSetting(kUnzipLimitSetting, bad));
    EXPECT_FALSE(funcs->Unzip(archive, dir_ / "x4", files)) << bad;
    // The message has to name the setting, so a bad configuration can be told from an archive that
    // is too large.
    EXPECT_NE(parts().baseFuncs->lastError().find(kUnzipLimitSetting), std::string::npos) << bad;
    EXPECT_FALSE(fs::exists(dir_ / "x4"));
  }
}

}  // namespace
}  // namespace kq::host
