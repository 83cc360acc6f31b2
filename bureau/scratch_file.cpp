/*
 * Keeps bytes in an unlinked file whose space the system frees when the descriptor closes. Write
 * appends at size_, while Read goes through ReadAt from its own position readAt_. All access is by
 * explicit offset, so the descriptor's shared file position is never used and reading does not
 * disturb appending.
 */
#include "bureau/scratch_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <stdexcept>

namespace kq::bureau {
namespace {

std::runtime_error Failed(const char* what) {
  return std::runtime_error(std::string("the bureau cannot ") + what + " a scratch file: " + std::strerror(errno));
}

}  // namespace

ScratchFile::ScratchFile() {
  std::error_code ec;
  std::string dir = std::filesystem::temp_directory_path(ec).string();
  if (ec) dir = "/tmp";
  fd_ = ::open(dir.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
  if (fd_ < 0) {
    // A file system without nameless files: a named one, unlinked at once.
    std::string path = dir + "/kqbureau-XXXXXX";
    // mkostemp writes the chosen name over the X's in path, which unlink then uses.
    fd_ = ::mkostemp(path.data(), O_CLOEXEC);
    if (fd_ < 0) throw Failed("make");
    ::unlink(path.c_str());
  }
}

ScratchFile::~ScratchFile() {
  if (fd_ >= 0) ::close(fd_);
}

void ScratchFile::Write(const char* data, size_t n) {
  while (n > 0) {
    // A short write is no error: size_ advances by what was written and the loop goes on from
    // there.
    const ssize_t k = ::pwrite(fd_, data, n, static_cast<off_t>(size_));
    if (k < 0 && errno == EINTR) continue;
    if (k <= 0) throw Failed("write");
    data += k;
    n -= static_cast<size_t>(k);
    size_ += static_cast<size_t>(k);
  }
}

void ScratchFile::Rewind() { readAt_ = 0; }

int ScratchFile::Read(char* buf, int len) {
  if (len <= 0) return 0;
  const ssize_t k = ReadAt(readAt_, buf, static_cast<size_t>(len));
  if (k > 0) readAt_ += static_cast<size_t>(k);
  return static_cast<int>(k);
}

ssize_t ScratchFile::ReadAt(uint64_t offset, void* buf, size_t len) const {
  if (offset >= size_) return 0;
  // With size_ 10, asking for 8 bytes at offset 6 reads 4.
  len = static_cast<size_t>(std::min<uint64_t>(len, size_ - offset));
  for (;;) {
    const ssize_t k = ::pread(fd_, buf, len, static_cast<off_t>(offset));
    if (k < 0 && errno == EINTR) continue;
    return k;
  }
}

}  // namespace kq::bureau
