// A test double of the file system: forwards every operation to the real one
// and fails the k-th from now (k >= 1) with code 1 and "injected file fault",
// as the database's test switch fails the k-th statement. Every operation of
// FileSystem, every Append or Close of a WritableFile and every Read or Seek
// of a ReadableFile it opened counts as one; Exists never fails and does not count.
//
//   kq::FaultyFiles faulty;        // puts itself in; its destructor restores
//   faulty.FailAt(3);
//   ... run the step, check what is stored against what was said ...
//   faulty.Count();                // operations seen so far
#pragma once

#include "kq/base/file_system.h"

#pragma GCC visibility push(default)

namespace kq {

class FaultyFiles : public FileSystem {
 public:
  FaultyFiles();
  ~FaultyFiles() override;
  FaultyFiles(const FaultyFiles&) = delete;
  FaultyFiles& operator=(const FaultyFiles&) = delete;

  // The k-th operation from now fails (k >= 1); 0 turns the switch off.
  void FailAt(int k) { countdown_ = k > 0 ? k : 0; }
  // Operations seen since construction.
  int Count() const { return count_; }
  // Whether the switch fired since the last FailAt.
  bool Fired() const { return fired_; }

  Status WriteFile(const std::string& path, std::string_view bytes) override;
  Status WriteFileAtomic(const std::string& path, std::string_view bytes) override;
  Status WriteNewFile(const std::string& path, std::string_view bytes) override;
  Status AppendFile(const std::string& path, std::string_view bytes) override;
  Status OpenWritable(const std::string& path, bool exclusive,
                      std::unique_ptr<WritableFile>* file) override;
  Status ReadFile(const std::string& path, std::string* bytes) override;
  Status OpenReadable(const std::string& path, std::unique_ptr<ReadableFile>* file) override;
  Status Rename(const std::string& from, const std::string& to) override;
  Status Remove(const std::string& path) override;
  Status CopyFile(const std::string& from, const std::string& to) override;
  Status CreateDirs(const std::string& path) override;
  Status CreateNewDir(const std::string& path) override;
  Status CreateTempFile(const std::string& dir, const std::string& prefix,
                        const std::string& suffix, std::string* path) override;
  bool Exists(const std::string& path) override;

  // Counts one operation; false (and the switch fired) when it is to fail.
  bool Step();

 private:
  FileSystem* previous_;
  int countdown_ = 0;
  int count_ = 0;
  bool fired_ = false;
};

}  // namespace kq

#pragma GCC visibility pop
