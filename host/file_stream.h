// A file of the process's file system (kq::Files()) read as a std::istream,
// in pieces, so the host's readers of text (CSV, schema) go through the one
// interface a test double can fail. Seeking to a position told before
// (tellg, then seekg) is supported, as TextDecoder needs to settle the
// encoding. A failed read or seek makes the stream bad (or failed) and is
// kept as the Status that names its cause.
#pragma once

#include <istream>
#include <memory>
#include <streambuf>
#include <string>

#include "kq/base/file_system.h"
#include "kq/base/status.h"

namespace kq::host {

class FileStreamBuf : public std::streambuf {
 public:
  // Opens the file for reading; the reason when it cannot be opened.
  static Status Open(const std::string& path, std::unique_ptr<FileStreamBuf>* buf);

  // The first read or seek that failed, OK when none did.
  const Status& Failure() const { return failure_; }

 protected:
  int_type underflow() override;
  pos_type seekoff(off_type off, std::ios_base::seekdir dir, std::ios_base::openmode which) override;
  pos_type seekpos(pos_type pos, std::ios_base::openmode which) override;

 private:
  explicit FileStreamBuf(std::unique_ptr<ReadableFile> file) : file_(std::move(file)) {}
  void Failed(Status status);

  std::unique_ptr<ReadableFile> file_;
  std::string piece_;  // the get area
  uint64_t end_ = 0;   // the file position just after piece_
  Status failure_;
};

}  // namespace kq::host
