/*
 * Checks the whole list of files first and touches the disk only once every name has passed.
 * KeepReplyFiles puts each name through IsReplyFileName, makes one new folder named by FolderName
 * and writes the files into it in order. A write that fails takes back the ones before it. The
 * caller's path list is emptied at the start and filled only at the end, so it stays empty after
 * an error.
 */
#include "host/net_reply_files.h"

#include <unistd.h>

#include <atomic>
#include <chrono>
#include <set>

#include "host/app_environment.h"
#include "kq/base/file_system.h"
#include "kq/base/format.h"

namespace kq::host {

namespace {

constexpr size_t kMaxNameBytes = 255;

// The suffix must be given in lower case, as only the name is lowered. A name no longer than the
// suffix is refused.
bool EndsWithNoCase(const std::string& name, const char* suffix) {
  const std::string s(suffix);
  if (name.size() <= s.size()) return false;
  for (size_t i = 0; i < s.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(name[name.size() - s.size() + i])) != s[i]) return false;
  return true;
}

// "<code>_<yyyymmddhhnnsszzz>_<process>_<n>": unique within this machine.
std::string FolderName(const std::string& businessCode) {
  static std::atomic<int> next{0};
  const auto now = std::chrono::system_clock::now();
  const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count();
  // The counter tells apart two answers of one process in the same millisecond:
  // 6012_1700000000000_4321_0, then 6012_1700000000000_4321_1.
  return Format("%s_%lld_%d_%d", businessCode.c_str(), static_cast<long long>(ms), static_cast<int>(getpid()),
                next.fetch_add(1));
}

}  // namespace

bool IsReplyFileName(const std::string& name) {
  if (name.empty() || name.size() > kMaxNameBytes || name[0] == '.') return false;
  for (unsigned char c : name)
    if (!(std::isalnum(c) || c == '_' || c == '-' || c == '.')) return false;
  return EndsWithNoCase(name, ".xml") || EndsWithNoCase(name, ".zip");
}

Status KeepReplyFiles(const std::string& workDir, const std::string& businessCode,
                      const std::vector<ReplyFile>& files, std::vector<std::string>* paths) {
  paths->clear();
  if (files.size() > kMaxReplyFiles)
    return Status::Error(1, Format("应答文件过多（%zu个，至多%zu个）。", files.size(), kMaxReplyFiles));
  std::set<std::string> names;
  for (const ReplyFile& f : files) {
    if (!IsReplyFileName(f.name)) return Status::Error(1, "应答文件名[" + f.name + "]无效。");
    // Names are compared exactly, so a.xml and A.xml count as two.
    if (!names.insert(f.name).second) return Status::Error(1, "应答文件名[" + f.name + "]重复。");
  }
  // An answer without files succeeds and makes no folder.
  if (files.empty()) return Status::Ok();

  FileSystem& fs = Files();
  const std::string parent = FolderWithSlash(workDir) + "replies";
  KQ_RETURN_IF_ERROR(fs.CreateDirs(parent));
  const std::string folder = parent + "/" + FolderName(businessCode);
  KQ_RETURN_IF_ERROR(fs.CreateNewDir(folder));
  std::vector<std::string> written;
  for (const ReplyFile& f : files) {
    const std::string path = folder + "/" + f.name;
    Status s = fs.WriteNewFile(path, f.bytes);
    if (!s.ok()) {
      // Nothing of this answer is kept (best effort: it is refused either way).
      for (const std::string& p : written) fs.Remove(p).IgnoreError();
      // The failed write may have left part of this file, and the folder can go only after its
      // files.
      fs.Remove(path).IgnoreError();
      fs.Remove(folder).IgnoreError();
      return s;
    }
    written.push_back(path);
  }
  *paths = std::move(written);
  return Status::Ok();
}

}  // namespace kq::host
