#include "app/send_journal.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

#include "kq/base/file_system.h"

namespace kq::app {

namespace {

Status Errno(const std::string& what, const std::string& path) {
  return Status::Error(1, what + " " + path + ": " + std::strerror(errno));
}

// A serial is kept as a file name only when it is one (the module's serials
// are letters, digits and '_'); others are refused.
bool PlainSerial(const std::string& serial) {
  if (serial.empty() || serial.size() > 200) return false;
  for (unsigned char c : serial)
    if (!(std::isalnum(c) || c == '_' || c == '-')) return false;
  return true;
}

// Writes content whole and makes it durable before the entry is linked.
bool WriteAll(int fd, const std::string& content) {
  for (size_t done = 0; done < content.size();) {
    const ssize_t n = write(fd, content.data() + done, content.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += static_cast<size_t>(n);
  }
  return content.empty() || fsync(fd) == 0;
}

// Opens an existing entry and tries its lock; -1 when it cannot be opened.
int OpenLocked(const std::string& path, bool* locked) {
  const int fd = open(path.c_str(), O_RDWR | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return -1;
  *locked = flock(fd, LOCK_EX | LOCK_NB) == 0;
  return fd;
}

}  // namespace

SendJournal::Entry::~Entry() {
  if (fd_ >= 0) close(fd_);
}

Status SendJournal::Entry::Finish() {
  // Removed while it is still locked, so no other process takes it between.
  KQ_RETURN_IF_ERROR(Files().Remove(path_));
  close(fd_);
  fd_ = -1;
  return Status::Ok();
}

SendJournal::SendJournal(const std::string& workDir, const std::string& folder, std::string suffix)
    : folder_((workDir.empty() || workDir.back() == '/' ? workDir : workDir + "/") + folder),
      suffix_(std::move(suffix)) {}

std::string SendJournal::PathOf(const std::string& serial) const { return folder_ + "/" + serial + suffix_; }

Status SendJournal::Read(const std::string& serial, std::string* content) const {
  if (!PlainSerial(serial)) return Status::Error(1, "the serial " + serial + " cannot name a journal entry");
  return Files().ReadFile(PathOf(serial), content);
}

Status SendJournal::Take(const std::string& serial, Claim* claim, std::unique_ptr<Entry>* entry,
                         const std::string& content) {
  entry->reset();
  if (!PlainSerial(serial)) return Status::Error(1, "the serial " + serial + " cannot name a journal entry");
  KQ_RETURN_IF_ERROR(Files().CreateDirs(folder_));
  const std::string path = PathOf(serial);
  // A new entry appears already locked: made and locked under a temporary
  // name, then linked to its name, which fails when an entry is there.
  std::string temp;
  KQ_RETURN_IF_ERROR(Files().CreateTempFile(folder_, ".new-", ".tmp", &temp));
  const int fd = open(temp.c_str(), O_RDWR | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0 || flock(fd, LOCK_EX | LOCK_NB) != 0 || !WriteAll(fd, content)) {
    Status failed = Errno("cannot make", temp);
    if (fd >= 0) close(fd);
    Files().Remove(temp).IgnoreError();  // the failure above is what is said
    return failed;
  }
  const bool linked = link(temp.c_str(), path.c_str()) == 0;
  const int linkError = errno;
  Files().Remove(temp).IgnoreError();  // only the linked name matters
  if (linked) {
    *claim = Claim::New;
    *entry = std::make_unique<Entry>(path, fd);
    return Status::Ok();
  }
  close(fd);
  if (linkError != EEXIST) {
    errno = linkError;
    return Errno("cannot make", path);
  }
  bool locked = false;
  const int existing = OpenLocked(path, &locked);
  if (existing < 0) return Errno("cannot open", path);
  if (!locked) {
    close(existing);
    *claim = Claim::Busy;
    return Status::Ok();
  }
  *claim = Claim::Dead;
  *entry = std::make_unique<Entry>(path, existing);
  return Status::Ok();
}

Status SendJournal::Serials(std::vector<std::string>* serials) {
  serials->clear();
  std::error_code ec;
  if (!std::filesystem::is_directory(folder_, ec)) return Status::Ok();
  for (const auto& e : std::filesystem::directory_iterator(folder_, ec)) {
    const std::string name = e.path().filename().string();
    const size_t n = suffix_.size();
    if (name.size() > n && name.compare(name.size() - n, n, suffix_) == 0 && name[0] != '.')
      serials->push_back(name.substr(0, name.size() - n));
  }
  if (ec) return Status::Error(1, "cannot read " + folder_ + ": " + ec.message());
  return Status::Ok();
}

}  // namespace kq::app
