// Zip and Unzip of the base functions over real archives.
#include <zip.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "host/base_funcs.h"
#include "temp_dir.h"

namespace kq::host {
namespace {
namespace fs = std::filesystem;

void WriteFile(const std::string& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

// An archive with the members as named, each holding its own name.
void MakeArchive(const std::string& path, const std::vector<std::string>& members) {
  int code = 0;
  zip_t* za = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &code);
  ASSERT_TRUE(za);
  for (const std::string& m : members) {
    char* data = static_cast<char*>(malloc(m.size()));
    memcpy(data, m.data(), m.size());
    zip_source_t* src = zip_source_buffer(za, data, m.size(), 1);
    ASSERT_GE(zip_file_add(za, m.c_str(), src, ZIP_FL_ENC_RAW), 0) << m;
  }
  ASSERT_EQ(zip_close(za), 0);
}

class ZipTest : public ::testing::Test {
 protected:
  test::TempDir dir_;
  Ref<BaseFuncs> funcs_ = MakeRef<BaseFuncs>(dir_.path() + "/");
};

TEST_F(ZipTest, RoundTrip) {
  fs::create_directories(dir_ / "in");
  WriteFile(dir_ / "in/TaxMLBd_BDA0610135.xml", "<?xml version=\"1.0\" encoding=\"UTF-8\"?><a>张三</a>");
  WriteFile(dir_ / "in/empty.txt", "");
  std::string archive = dir_ / "out.zip";
  ASSERT_TRUE(funcs_->Zip(archive, (dir_ / "in/TaxMLBd_BDA0610135.xml") + "\r\n" + (dir_ / "in/empty.txt") + "\r\n"))
      << funcs_->lastError();

  std::string files;
  ASSERT_TRUE(funcs_->Unzip(archive, dir_ / "x", files)) << funcs_->lastError();
  EXPECT_EQ(files, (dir_ / "x/TaxMLBd_BDA0610135.xml") + "\r\n" + (dir_ / "x/empty.txt"));
  EXPECT_EQ(ReadFile(dir_ / "x/TaxMLBd_BDA0610135.xml"), ReadFile(dir_ / "in/TaxMLBd_BDA0610135.xml"));
  EXPECT_TRUE(fs::exists(dir_ / "x/empty.txt"));
}

TEST_F(ZipTest, ZipFailsWithoutLeavingAnArchive) {
  WriteFile(dir_ / "a.txt", "a");
  EXPECT_FALSE(funcs_->Zip(dir_ / "bad.zip", (dir_ / "a.txt") + "\r\n" + (dir_ / "missing.txt")));
  EXPECT_FALSE(fs::exists(dir_ / "bad.zip"));
  fs::create_directories(dir_ / "sub");
  WriteFile(dir_ / "sub/a.txt", "other");
  EXPECT_FALSE(funcs_->Zip(dir_ / "bad.zip", (dir_ / "a.txt") + "\r\n" + (dir_ / "sub/a.txt")));  // one name twice
  EXPECT_FALSE(funcs_->Zip(dir_ / "bad.zip", ""));
  EXPECT_FALSE(fs::exists(dir_ / "bad.zip"));
  std::string files;
  EXPECT_FALSE(funcs_->Unzip(dir_ / "missing.zip", dir_ / "x", files));
  EXPECT_EQ(files, "");
}

TEST_F(ZipTest, UnzipRefusesMembersOutsideTheFolder) {
  std::string archive = dir_ / "hostile.zip";
  MakeArchive(archive, {"ok.txt", "../escaped.txt", "/tmp/absolute-kqtest.txt", "sub/../../up.txt",
                        "..\\back.txt", "C:/drive.txt", "sub/inner.txt"});
  fs::create_directories(dir_ / "target");
  std::string files;
  EXPECT_FALSE(funcs_->Unzip(archive, dir_ / "target", files));
  EXPECT_EQ(files, (dir_ / "target/ok.txt") + "\r\n" + (dir_ / "target/sub/inner.txt"));
  EXPECT_EQ(ReadFile(dir_ / "target/ok.txt"), "ok.txt");
  EXPECT_FALSE(fs::exists(dir_ / "escaped.txt"));
  EXPECT_FALSE(fs::exists(dir_ / "up.txt"));
  EXPECT_FALSE(fs::exists(dir_ / "back.txt"));
  EXPECT_FALSE(fs::exists("/tmp/absolute-kqtest.txt"));
  EXPECT_FALSE(fs::exists(dir_ / "target/tmp/absolute-kqtest.txt"));
  size_t count = 0;
  for (const auto& e : fs::recursive_directory_iterator(dir_.path()))
    if (e.is_regular_file()) ++count;
  EXPECT_EQ(count, 3u);  // the archive and the two safe members
}

}  // namespace
}  // namespace kq::host
