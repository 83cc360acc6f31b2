/*
 * Takes the place of the current file system and makes a chosen operation fail. Building the
 * object installs it through SetFiles, and destroying it brings back the file system it found.
 * Operations that return a Status first ask Step, then either go on to that earlier file system or
 * return an injected error. Files opened here come wrapped, so their later calls draw on the same
 * count and countdown.
 */
#include "kq/base/faulty_files.h"

namespace kq {
namespace {

Status Injected(const std::string& path) {
  return Status::Error(1, "injected file fault at '" + path + "'");
}

// A writable file whose Append and Close count as operations of the double.
class FaultyWritable : public WritableFile {
 public:
  // Owns the inner file but only borrows the owner, which must outlive the files opened through
  // it.
  FaultyWritable(FaultyFiles* owner, std::unique_ptr<WritableFile> inner, std::string path)
      : owner_(owner), inner_(std::move(inner)), path_(std::move(path)) {}
  Status Append(std::string_view bytes) override {
    if (!owner_->Step()) return Injected(path_);
    return inner_->Append(bytes);
  }
  Status Close() override {
    // The inner file is closed even when the fault strikes, so it does not stay open until this
    // object goes away.
    if (!owner_->Step()) {
      inner_->Close().IgnoreError();  // the fault is what the caller sees
      return Injected(path_);
    }
    return inner_->Close();
  }

 private:
  FaultyFiles* owner_;
  std::unique_ptr<WritableFile> inner_;
  std::string path_;
};

// A readable file whose Read and Seek count as operations of the double.
class FaultyReadable : public ReadableFile {
 public:
  FaultyReadable(FaultyFiles* owner, std::unique_ptr<ReadableFile> inner, std::string path)
      : owner_(owner), inner_(std::move(inner)), path_(std::move(path)) {}
  Status Read(size_t n, std::string* piece) override {
    if (owner_->Step()) return inner_->Read(n, piece);
    // A failed read leaves an empty piece, as the POSIX file does, so bytes of an earlier read
    // cannot pass for new ones.
    piece->clear();
    return Injected(path_);
  }
  Status Seek(uint64_t offset) override { return owner_->Step() ? inner_->Seek(offset) : Injected(path_); }

 private:
  FaultyFiles* owner_;
  std::unique_ptr<ReadableFile> inner_;
  std::string path_;
};

}  // namespace

FaultyFiles::FaultyFiles() : previous_(&Files()) { SetFiles(this); }

// SetFiles takes null for the real file system. Nested doubles must go in reverse order of
// building, since each puts back the one it found.
FaultyFiles::~FaultyFiles() { SetFiles(previous_ == &RealFiles() ? nullptr : previous_); }

// Counts an operation and tells whether it may go ahead. With countdown_ at 3, two calls bring it
// to 2 and 1 and pass; the third reaches 0, sets fired_ and fails. At 0 the countdown rests, so
// later calls pass again.
bool FaultyFiles::Step() {
  ++count_;
  if (countdown_ > 0 && --countdown_ == 0) {
    fired_ = true;
    return false;
  }
  return true;
}

Status FaultyFiles::WriteFile(const std::string& path, std::string_view bytes) {
  return Step() ? previous_->WriteFile(path, bytes) : Injected(path);
}
Status FaultyFiles::WriteFileAtomic(const std::string& path, std::string_view bytes) {
  return Step() ? previous_->WriteFileAtomic(path, bytes) : Injected(path);
}
Status FaultyFiles::WriteNewFile(const std::string& path, std::string_view bytes) {
  return Step() ? previous_->WriteNewFile(path, bytes) : Injected(path);
}
Status FaultyFiles::AppendFile(const std::string& path, std::string_view bytes) {
  return Step() ? previous_->AppendFile(path, bytes) : Injected(path);
}
Status FaultyFiles::OpenWritable(const std::string& path, bool exclusive,
                                 std::unique_ptr<WritableFile>* file) {
  // The fault comes before the inner open: nothing is created or truncated, and *file stays as it
  // was.
  if (!Step()) return Injected(path);
  std::unique_ptr<WritableFile> inner;
  KQ_RETURN_IF_ERROR(previous_->OpenWritable(path, exclusive, &inner));
  *file = std::make_unique<FaultyWritable>(this, std::move(inner), path);
  return Status();
}
Status FaultyFiles::ReadFile(const std::string& path, std::string* bytes) {
  return Step() ? previous_->ReadFile(path, bytes) : Injected(path);
}
Status FaultyFiles::OpenReadable(const std::string& path, std::unique_ptr<ReadableFile>* file) {
  if (!Step()) return Injected(path);
  std::unique_ptr<ReadableFile> inner;
  KQ_RETURN_IF_ERROR(previous_->OpenReadable(path, &inner));
  *file = std::make_unique<FaultyReadable>(this, std::move(inner), path);
  return Status();
}
Status FaultyFiles::Rename(const std::string& from, const std::string& to) {
  return Step() ? previous_->Rename(from, to) : Injected(to);
}
Status FaultyFiles::Remove(const std::string& path) {
  return Step() ? previous_->Remove(path) : Injected(path);
}
Status FaultyFiles::CopyFile(const std::string& from, const std::string& to) {
  return Step() ? previous_->CopyFile(from, to) : Injected(to);
}
Status FaultyFiles::CreateDirs(const std::string& path) {
  return Step() ? previous_->CreateDirs(path) : Injected(path);
}
Status FaultyFiles::CreateNewDir(const std::string& path) {
  return Step() ? previous_->CreateNewDir(path) : Injected(path);
}
Status FaultyFiles::CreateTempFile(const std::string& dir, const std::string& prefix,
                                   const std::string& suffix, std::string* path) {
  return Step() ? previous_->CreateTempFile(dir, prefix, suffix, path) : Injected(dir);
}
bool FaultyFiles::Exists(const std::string& path) { return previous_->Exists(path); }

}  // namespace kq
