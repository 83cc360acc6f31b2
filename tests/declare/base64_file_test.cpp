// The Base64 text of a file written piece by piece is the text of the whole,
// at every size around the piece's bounds; failures are reported.
#include "src/declare/base64_file.h"

#include <gtest/gtest.h>

#include <random>

#include "kq/base/base64.h"
#include "kq/base/faulty_files.h"
#include "tests/host/temp_dir.h"

namespace kq::test {
namespace {

std::string EncodedBy(const std::string& bytes, TempDir& dir, Status* status) {
  const std::string in = dir / "in.bin";
  const std::string out = dir / "out.txt";
  EXPECT_TRUE(Files().WriteFile(in, bytes).ok());
  std::unique_ptr<WritableFile> file;
  EXPECT_TRUE(Files().OpenWritable(out, false, &file).ok());
  *status = AppendBase64OfFile(in, *file);
  EXPECT_TRUE(file->Close().ok());
  std::string text;
  EXPECT_TRUE(Files().ReadFile(out, &text).ok());
  return text;
}

TEST(Base64File, ThePiecesJoinToTheTextOfTheWhole) {
  TempDir dir;
  std::mt19937 random(7);
  constexpr size_t kPiece = 3 * 64 * 1024;
  for (size_t size : {size_t{0}, size_t{1}, size_t{2}, size_t{3}, kPiece - 1, kPiece, kPiece + 1, 5 * kPiece + 2}) {
    SCOPED_TRACE(size);
    std::string bytes(size, '\0');
    for (char& c : bytes) c = static_cast<char>(random());
    Status status;
    EXPECT_EQ(EncodedBy(bytes, dir, &status), Base64Encode(bytes));
    EXPECT_TRUE(status.ok()) << status.text();
  }
}

TEST(Base64File, AMissingFileOrAFailedReadOrWriteIsReported) {
  TempDir dir;
  std::unique_ptr<WritableFile> file;
  ASSERT_TRUE(Files().OpenWritable(dir / "out.txt", false, &file).ok());
  EXPECT_EQ(AppendBase64OfFile(dir / "missing.bin", *file).code(), 1);

  // Every file operation in turn: the open and each read of the input, the
  // writes of the text.
  ASSERT_TRUE(Files().WriteFile(dir / "in.bin", std::string(1000, 'x')).ok());
  int failed = 0;
  for (int k = 1; k <= 10; ++k) {
    SCOPED_TRACE(k);
    FaultyFiles faulty;  // the text's file opened through it, so its writes count
    std::unique_ptr<WritableFile> out;
    ASSERT_TRUE(Files().OpenWritable(dir / "out2.txt", false, &out).ok());
    faulty.FailAt(k);
    const Status status = AppendBase64OfFile(dir / "in.bin", *out);
    if (!faulty.Fired()) {
      EXPECT_TRUE(status.ok()) << status.text();
      break;
    }
    EXPECT_EQ(status.code(), 1);
    ++failed;
  }
  EXPECT_GE(failed, 3);  // the open and a read of the input, a write of the text
}

}  // namespace
}  // namespace kq::test
