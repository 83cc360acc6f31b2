// A file of the bureau's own for bytes too long to hold in memory while a
// request is read: it has no name (it is gone when closed, or when the
// bureau is killed) and only this object reads and writes it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <sys/types.h>

namespace kq::bureau {

class ScratchFile {
 public:
  // Raises std::runtime_error when no such file can be made.
  ScratchFile();
  ~ScratchFile();
  ScratchFile(const ScratchFile&) = delete;
  ScratchFile& operator=(const ScratchFile&) = delete;

  // Appends; raises std::runtime_error when the bytes cannot be written.
  void Write(const char* data, size_t n);
  // Reading starts again at the first byte.
  void Rewind();
  // The next bytes into buf: the count, 0 at the end, -1 when they cannot
  // be read.
  int Read(char* buf, int len);
  // Up to len bytes from the offset, whatever was read before: the count,
  // 0 past the end, -1 when they cannot be read. Safe from several threads.
  ssize_t ReadAt(uint64_t offset, void* buf, size_t len) const;
  size_t size() const { return size_; }

 private:
  int fd_ = -1;
  size_t size_ = 0;
  size_t readAt_ = 0;
};

}  // namespace kq::bureau
