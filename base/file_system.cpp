// The real file system over POSIX calls: 0600 files and 0700 folders whatever
// the umask (fchmod / chmod after creation), O_NOFOLLOW on every creation.
#include "kq/base/file_system.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <random>

namespace kq {
namespace {

constexpr mode_t kFileMode = 0600;
constexpr mode_t kDirMode = 0700;

// Takes the error number as a value, because a close or another call between the failure and the
// message may overwrite errno; callers with such clean-up save it first.
Status Fail(const std::string& what, const std::string& path, int err) {
  return Status::Error(1, what + " '" + path + "': " + std::strerror(err));
}

Status WriteAll(int fd, std::string_view bytes, const std::string& path) {
  // write may take fewer bytes than offered: of 10 bytes it may accept 4, and the next round
  // offers the other 6. Empty input makes no call and succeeds.
  while (!bytes.empty()) {
    ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return Fail("cannot write", path, errno);
    }
    bytes.remove_prefix(static_cast<size_t>(n));
  }
  return Status();
}

// Opens for writing with the given extra flags; forces 0600 on what it opened.
Status OpenForWrite(const std::string& path, int flags, int* fd) {
  *fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_NOFOLLOW | O_CLOEXEC | flags, kFileMode);
  if (*fd < 0) return Fail("cannot open", path, errno);
  // The mode given to open is cut by the umask and ignored for a file that already exists. Setting
  // it on the descriptor covers both: an existing 0644 file becomes 0600 here.
  if (::fchmod(*fd, kFileMode) != 0) {
    int err = errno;
    ::close(*fd);
    *fd = -1;
    return Fail("cannot set the mode of", path, err);
  }
  return Status();
}

Status CloseChecked(int fd, const std::string& path) {
  if (::close(fd) != 0) return Fail("cannot close", path, errno);
  return Status();
}

Status WriteWith(const std::string& path, std::string_view bytes, int flags, bool sync) {
  int fd = -1;
  KQ_RETURN_IF_ERROR(OpenForWrite(path, flags, &fd));
  Status s = WriteAll(fd, bytes, path);
  // Has to come before the close, while the descriptor is still valid. WriteFileAtomic relies on
  // it: the bytes must be on disk before the rename gives them their final name.
  if (s.ok() && sync && ::fsync(fd) != 0) s = Fail("cannot flush", path, errno);
  // Closes after a failed write too, so the descriptor is not leaked; the earlier error is the one
  // reported, and a close error counts only if all went well before.
  Status c = CloseChecked(fd, path);
  return s.ok() ? c : s;
}

std::string UniquePart() {
  static std::atomic<unsigned> counter{0};
  static const unsigned seed = std::random_device{}();
  unsigned long long t = static_cast<unsigned long long>(
      std::chrono::steady_clock::now().time_since_epoch().count());
  // Mixes clock, seed, process id and a counter, which tells apart calls made within one clock
  // tick. Ten base-36 digits keep only v modulo 36^10, so a repeat is unlikely but possible;
  // callers create the file with O_EXCL to catch it.
  unsigned long long v = t ^ (static_cast<unsigned long long>(seed) << 20) ^
                         (static_cast<unsigned long long>(::getpid()) << 40) ^
                         (counter.fetch_add(1) * 0x9E3779B97F4A7C15ull);
  static const char kDigits[] = "0123456789abcdefghijklmnopqrstuvwxyz";
  std::string out;
  for (int i = 0; i < 10; ++i) {
    out += kDigits[v % 36];
    v /= 36;
  }
  return out;
}

class PosixWritableFile : public WritableFile {
 public:
  PosixWritableFile(int fd, std::string path) : fd_(fd), path_(std::move(path)) {}
  ~PosixWritableFile() override {
    // An error from this close is lost; a caller who needs to know must call Close first.
    if (fd_ >= 0) ::close(fd_);
  }
  Status Append(std::string_view bytes) override {
    if (fd_ < 0) return Status::Error(1, "cannot write '" + path_ + "': the file is closed");
    return WriteAll(fd_, bytes, path_);
  }
  Status Close() override {
    if (fd_ < 0) return Status();
    int fd = fd_;
    // Cleared before the close, whatever its result: the destructor must not close the same number
    // again, as it may by then belong to another file. A second Close returns success.
    fd_ = -1;
    return CloseChecked(fd, path_);
  }

 private:
  int fd_;
  std::string path_;
};

class PosixReadableFile : public ReadableFile {
 public:
  PosixReadableFile(int fd, std::string path) : fd_(fd), path_(std::move(path)) {}
  ~PosixReadableFile() override { ::close(fd_); }
  Status Read(size_t n, std::string* piece) override {
    piece->resize(n);
    for (;;) {
      ssize_t got = ::read(fd_, piece->data(), n);
      if (got >= 0) {
        // May be shorter than n. For n above zero, an empty piece with a good status means the end
        // of the file.
        piece->resize(static_cast<size_t>(got));
        return Status();
      }
      if (errno != EINTR) break;
    }
    const int err = errno;
    piece->clear();
    return Fail("cannot read", path_, err);
  }
  Status Seek(uint64_t offset) override {
    if (::lseek(fd_, static_cast<off_t>(offset), SEEK_SET) < 0) return Fail("cannot seek in", path_, errno);
    return Status();
  }

 private:
  int fd_;
  std::string path_;
};

// Opens a regular file for reading.
Status OpenForRead(const std::string& path, int* fd) {
  *fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (*fd < 0) return Fail("cannot open", path, errno);
  struct stat st{};
  // Opening a folder for reading succeeds, so the type is checked here. Asking the descriptor, not
  // the path, checks the very object that will be read.
  if (::fstat(*fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(*fd);
    *fd = -1;
    return Status::Error(1, "cannot read '" + path + "': not a regular file");
  }
  return Status();
}

class PosixFiles : public FileSystem {
 public:
  Status WriteFile(const std::string& path, std::string_view bytes) override {
    return WriteWith(path, bytes, O_TRUNC, false);
  }

  Status WriteFileAtomic(const std::string& path, std::string_view bytes) override {
    // The temporary file lies beside the target because rename cannot cross file systems. Readers
    // of the path see either the old content or the whole new one, never a part.
    std::string temp = path + ".~" + UniquePart();
    Status s = WriteWith(temp, bytes, O_EXCL, true);
    if (s.ok() && ::rename(temp.c_str(), path.c_str()) != 0) s = Fail("cannot rename to", path, errno);
    if (!s.ok()) ::unlink(temp.c_str());
    return s;
  }

  Status WriteNewFile(const std::string& path, std::string_view bytes) override {
    int fd = -1;
    // Returns before the unlink below if the name is already taken, so an existing file is neither
    // changed nor removed.
    KQ_RETURN_IF_ERROR(OpenForWrite(path, O_EXCL, &fd));
    Status s = WriteAll(fd, bytes, path);
    Status c = CloseChecked(fd, path);
    if (s.ok()) s = c;
    if (!s.ok()) ::unlink(path.c_str());  // the name is ours: created just now
    return s;
  }

  Status AppendFile(const std::string& path, std::string_view bytes) override {
    return WriteWith(path, bytes, O_APPEND, false);
  }

  Status OpenWritable(const std::string& path, bool exclusive,
                      std::unique_ptr<WritableFile>* file) override {
    int fd = -1;
    KQ_RETURN_IF_ERROR(OpenForWrite(path, exclusive ? O_EXCL : O_TRUNC, &fd));
    *file = std::make_unique<PosixWritableFile>(fd, path);
    return Status();
  }

  Status ReadFile(const std::string& path, std::string* bytes) override {
    bytes->clear();
    int fd = -1;
    KQ_RETURN_IF_ERROR(OpenForRead(path, &fd));
    struct stat st{};
    // The size is only a hint to save reallocations. The loop reads until read returns 0, so a
    // file that has grown since is still read to its end.
    if (::fstat(fd, &st) == 0) bytes->reserve(static_cast<size_t>(st.st_size));
    char buf[1 << 16];
    for (;;) {
      ssize_t n = ::read(fd, buf, sizeof buf);
      if (n < 0) {
        if (errno == EINTR) continue;
        int err = errno;
        ::close(fd);
        bytes->clear();
        return Fail("cannot read", path, err);
      }
      if (n == 0) break;
      bytes->append(buf, static_cast<size_t>(n));
    }
    ::close(fd);
    return Status();
  }

  Status OpenReadable(const std::string& path, std::unique_ptr<ReadableFile>* file) override {
    int fd = -1;
    KQ_RETURN_IF_ERROR(OpenForRead(path, &fd));
    *file = std::make_unique<PosixReadableFile>(fd, path);
    return Status();
  }

  Status Rename(const std::string& from, const std::string& to) override {
    if (::rename(from.c_str(), to.c_str()) != 0) return Fail("cannot rename '" + from + "' to", to, errno);
    return Status();
  }

  Status Remove(const std::string& path) override {
    // A path that is already gone counts as removed, so the call can be repeated.
    if (::unlink(path.c_str()) == 0 || errno == ENOENT) return Status();
    // On a folder, unlink fails with EISDIR on Linux and with EPERM on other systems. The rmdir
    // that follows removes the folder only if it is empty.
    if (errno == EISDIR || errno == EPERM) {
      if (::rmdir(path.c_str()) == 0 || errno == ENOENT) return Status();
    }
    return Fail("cannot remove", path, errno);
  }

  // A piece at a time: the copy holds no more than one buffer of the file.
  Status CopyFile(const std::string& from, const std::string& to) override {
    int in = -1;
    KQ_RETURN_IF_ERROR(OpenForRead(from, &in));
    int out = -1;
    // The source is opened first, so a missing source leaves an existing target untruncated.
    Status s = OpenForWrite(to, O_TRUNC, &out);
    if (!s.ok()) {
      ::close(in);
      return s;
    }
    char buf[1 << 16];
    while (s.ok()) {
      ssize_t n = ::read(in, buf, sizeof buf);
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) s = Fail("cannot read", from, errno);
      if (n <= 0) break;
      s = WriteAll(out, std::string_view(buf, static_cast<size_t>(n)), to);
    }
    ::close(in);
    Status c = CloseChecked(out, to);
    return s.ok() ? c : s;
  }

  Status CreateDirs(const std::string& path) override {
    if (path.empty()) return Status::Error(1, "cannot create a folder without a name");
    // Creates each prefix of the path in turn. For "a/b" the first slash is at 1, giving "a"; the
    // search from 2 finds none, giving "a/b" and the end. Starting at 1 steps over the leading
    // slash of an absolute path, so "/a/b" begins with "/a".
    for (size_t pos = 1;; ++pos) {
      pos = path.find('/', pos);
      std::string part = path.substr(0, pos);
      if (!part.empty() && part != "/") {
        if (::mkdir(part.c_str(), kDirMode) == 0) {
          // Only a folder made just now gets its mode set; one that was there keeps its own.
          if (::chmod(part.c_str(), kDirMode) != 0) return Fail("cannot set the mode of", part, errno);
        } else if (errno != EEXIST) {
          return Fail("cannot create the folder", part, errno);
        } else {
          struct stat st{};
          // stat follows links, so a symbolic link to a folder is accepted as a folder.
          if (::stat(part.c_str(), &st) != 0 || !S_ISDIR(st.st_mode))
            return Status::Error(1, "cannot create the folder '" + part + "': a file of that name is there");
        }
      }
      if (pos == std::string::npos) break;
    }
    return Status();
  }

  Status CreateNewDir(const std::string& path) override {
    if (::mkdir(path.c_str(), kDirMode) != 0) return Fail("cannot create the folder", path, errno);
    if (::chmod(path.c_str(), kDirMode) != 0) return Fail("cannot set the mode of", path, errno);
    return Status();
  }

  Status CreateTempFile(const std::string& dir, const std::string& prefix,
                        const std::string& suffix, std::string* path) override {
    std::string base = dir.empty() || dir.back() == '/' ? dir : dir + "/";
    for (int attempt = 0; attempt < 100; ++attempt) {
      std::string name = base + prefix + UniquePart() + suffix;
      int fd = -1;
      Status s = OpenForWrite(name, O_EXCL, &fd);
      // Creating the file is what claims the name, so the caller gets the path of an empty file
      // that already exists.
      if (s.ok()) {
        *path = name;
        return CloseChecked(fd, name);
      }
      if (errno != EEXIST) return s;
    }
    return Status::Error(1, "cannot find a free temporary name in '" + dir + "'");
  }

  bool Exists(const std::string& path) override {
    struct stat st{};
    // lstat does not follow links: a symbolic link counts as existing even if its target is
    // missing.
    return ::lstat(path.c_str(), &st) == 0;
  }
};

PosixFiles& Real() {
  static PosixFiles real;
  return real;
}

// Null means the real file system. The pointer is borrowed: an installed object must live until
// another takes its place.
std::atomic<FileSystem*> current{nullptr};

}  // namespace

FileSystem& RealFiles() { return Real(); }

FileSystem& Files() {
  // Pairs with the release store in SetFiles: a thread that sees the new pointer also sees the
  // object as it was fully built.
  FileSystem* f = current.load(std::memory_order_acquire);
  return f ? *f : Real();
}

void SetFiles(FileSystem* files) { current.store(files, std::memory_order_release); }

}  // namespace kq
