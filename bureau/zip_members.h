// The members of a zip archive held in memory or in a scratch file
// (libzip), each read as a stream, so a member of any size passes through a small buffer. Every byte
// unpacked counts against the declaration's budget, counted as it is read
// (the sizes an archive states are not trusted).
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

struct zip;
struct zip_file;
struct zip_source;
struct zip_error;

namespace kq::bureau {

class ScratchFile;

// What one declaration may unpack in all; shared by the readers of its
// members, which may run on several threads.
class UnpackBudget {
 public:
  explicit UnpackBudget(uint64_t limit) : limit_(limit) {}
  // Counts n more bytes: false once the total is past the limit.
  bool Take(uint64_t n) { return used_.fetch_add(n) + n <= limit_; }
  bool Spent() const { return used_.load() > limit_; }
  uint64_t limit() const { return limit_; }

 private:
  uint64_t limit_;
  std::atomic<uint64_t> used_{0};
};

// One member being read.
class ZipMember {
 public:
  ~ZipMember();
  // The next bytes into buf: the count, 0 at the end, -1 when the member
  // cannot be read (Problem says why) or the budget is spent.
  int Read(char* buf, int len);
  const std::string& Problem() const { return problem_; }

 private:
  friend class ZipArchive;
  ZipMember(zip_file* file, std::string name, UnpackBudget& budget);
  zip_file* file_;
  std::string name_;
  UnpackBudget& budget_;
  std::string problem_;
};

// An archive over bytes the caller keeps. One archive is read by one
// thread at a time; several may be opened over the same bytes.
class ZipArchive {
 public:
  // Raises ReadError (taxml_reader.h) when the bytes are no zip archive.
  ZipArchive(std::string_view bytes, UnpackBudget& budget);
  // The same over a file the caller keeps and no longer writes.
  ZipArchive(const ScratchFile& file, UnpackBudget& budget);
  ~ZipArchive();
  ZipArchive(const ZipArchive&) = delete;
  ZipArchive& operator=(const ZipArchive&) = delete;

  // The members' names in the archive's order; raises ReadError when one
  // cannot be read.
  std::vector<std::string> Names() const;
  // Raises ReadError when the member is not there or cannot be opened.
  std::unique_ptr<ZipMember> Open(const std::string& name);

 private:
  void Open(zip_source* source, zip_error* error);
  zip* archive_ = nullptr;
  UnpackBudget& budget_;
};

}  // namespace kq::bureau
