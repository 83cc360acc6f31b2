/*
 * Deletes old folders under "sends" and "replies" in the work directory. A folder's name is parsed
 * into a group and a sortable time, the folders are ranked from newest to oldest within their
 * group, and those beyond the count or the age limit are removed. Sends whose serial is in the
 * send journal are left alone. Names that do not parse are never touched. KeepExchangeFolders runs
 * this with the default limits and adds the outcome to a result.
 */
#include "app/exchange_folders.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <filesystem>
#include <map>
#include <set>
#include <string_view>

#include "app/output.h"
#include "app/send_journal.h"
#include "kq/base/file_system.h"

namespace kq::app {
namespace {

namespace fs = std::filesystem;

struct Folder {
  std::string name;   // in its parent
  std::string group;  // a send's serial; empty for an answer
  std::string order;  // the time in its name as text of one length: greater is newer
};

using Parse = bool (*)(const std::string& name, Folder& folder);

// Empty text is not a number, so names with an empty part are refused.
bool Digits(std::string_view s) {
  return !s.empty() && std::all_of(s.begin(), s.end(), [](unsigned char c) { return std::isdigit(c) != 0; });
}

// Padded("42", 5) is "00042"; longer input is returned whole, so text order equals number order
// only up to the width.
std::string Padded(std::string_view digits, size_t width) {
  return digits.size() >= width ? std::string(digits) : std::string(width - digits.size(), '0') + std::string(digits);
}

// "<serial>_<yyyymmddhhnnsszzz>".
bool SendFolder(const std::string& name, Folder& folder) {
  // Splits at the last underscore because the serial may hold some itself: "A_1_20130615093000123"
  // gives the group "A_1" and the 17 digits as order.
  const size_t at = name.rfind('_');
  if (at == std::string::npos || at == 0 || name.size() - at - 1 != 17 || !Digits(name.substr(at + 1))) return false;
  folder = {name, name.substr(0, at), name.substr(at + 1)};
  return true;
}

// "<code>_<ms>_<pid>_<n>".
bool ReplyFolder(const std::string& name, Folder& folder) {
  std::vector<std::string_view> parts;
  std::string_view rest = name;
  for (size_t at; (at = rest.find('_')) != std::string_view::npos; rest.remove_prefix(at + 1))
    parts.push_back(rest.substr(0, at));
  parts.push_back(rest);
  if (parts.size() != 4 || !std::all_of(parts.begin(), parts.end(), Digits)) return false;
  // Padding makes text compare as numbers: unpadded, "950" would sort above "1000". The last
  // number decides between equal times, and the empty group ranks all answers together.
  folder = {name, "", Padded(parts[1], 20) + Padded(parts[3], 10)};
  return true;
}

// A serial as the module names its send folder after it: a character a
// file name cannot hold is '_'.
std::string FolderSerial(std::string serial) {
  // "A/1.2" becomes "A_1_2". Journal serials must pass through this before they are compared with
  // a group taken from a folder name.
  for (char& c : serial)
    if (!std::isalnum(static_cast<unsigned char>(c)) && c != '_' && c != '-') c = '_';
  return serial;
}

// The folders of parent whose names parse (not links); none when there is
// no parent.
Status FoldersOf(const std::string& parent, Parse parse, std::vector<Folder>* folders) {
  folders->clear();
  std::error_code ec;
  if (!fs::is_directory(fs::symlink_status(parent, ec))) return Status::Ok();
  for (fs::directory_iterator it(parent, ec), end; !ec && it != end; it.increment(ec)) {
    Folder folder;
    // Kept apart from ec, so an entry whose type cannot be read is skipped without ending the
    // walk.
    std::error_code kind;
    if (fs::is_directory(it->symlink_status(kind)) && parse(it->path().filename().string(), folder))
      folders->push_back(std::move(folder));
  }
  if (ec) return Status::Error(1, "cannot read " + parent + ": " + ec.message());
  return Status::Ok();
}

// Removes a folder of files (or links): a folder inside it keeps it whole.
Status RemoveFolder(const std::string& path) {
  // All names are gathered before the first removal, so a nested folder is noticed while the
  // contents are still whole.
  std::vector<std::string> names;
  std::error_code ec;
  for (fs::directory_iterator it(path, ec), end; !ec && it != end; it.increment(ec)) {
    std::error_code kind;
    if (fs::is_directory(it->symlink_status(kind)))
      return Status::Error(1, path + " holds the folder " + it->path().filename().string() + " and is kept");
    names.push_back(it->path().string());
  }
  if (ec) return Status::Error(1, "cannot read " + path + ": " + ec.message());
  for (const std::string& name : names) KQ_RETURN_IF_ERROR(Files().Remove(name));
  return Files().Remove(path);
}

bool ChangedWithin(const std::string& path, int days) {
  std::error_code ec;
  const fs::file_time_type changed = fs::last_write_time(path, ec);
  if (ec) return true;  // unknown: kept
  return fs::file_time_type::clock::now() - changed < std::chrono::hours(24) * days;
}

}  // namespace

// Removes what it can and returns the first error; removed lists only folders that are really
// gone, as "kind/name".
Status PruneExchangeFolders(const std::string& workDir, const ExchangeKeeping& keeping,
                            std::vector<std::string>* removed) {
  removed->clear();
  const std::string work = workDir.empty() || workDir.back() == '/' ? workDir : workDir + "/";
  std::vector<std::string> journal;
  // An unreadable journal ends the call before any removal, since it could not be told which sends
  // are still under way.
  KQ_RETURN_IF_ERROR(SendJournal(workDir).Serials(&journal));
  std::set<std::string> sending;
  for (const std::string& serial : journal) sending.insert(FolderSerial(serial));

  Status outcome;
  const auto prune = [&](const std::string& kind, Parse parse, int keep) {
    std::vector<Folder> folders;
    if (Status listed = FoldersOf(work + kind, parse, &folders); !listed.ok()) {
      if (outcome.ok()) outcome = listed;
      return;
    }
    // Groups stand together with the newest folder first, which the ranking below depends on.
    std::sort(folders.begin(), folders.end(), [](const Folder& a, const Folder& b) {
      return a.group != b.group ? a.group < b.group : a.order > b.order;
    });
    std::map<std::string, int> newer;  // by group: the folders before this one
    for (const Folder& folder : folders) {
      // Counted before the journal test, so a folder skipped there still takes its rank.
      const int rank = newer[folder.group]++;
      if (!folder.group.empty() && sending.count(folder.group)) continue;
      const std::string path = work + kind + "/" + folder.name;
      // Both limits must hold. With keep at 3, ranks 0 to 2 stay while they are recent enough, and
      // rank 3 goes whatever its age.
      if (rank < keep && ChangedWithin(path, keeping.days)) continue;
      if (Status gone = RemoveFolder(path); gone.ok())
        removed->push_back(kind + "/" + folder.name);
      else if (outcome.ok())
        outcome = gone;
    }
  };
  // An error among the sends does not stop the pruning of the replies.
  prune("sends", SendFolder, keeping.sendsPerSerial);
  prune("replies", ReplyFolder, keeping.replies);
  return outcome;
}

// Leaves result.status as it is: a failed clean-up is logged and mentioned in the text but does
// not turn the action into a failure.
void KeepExchangeFolders(ModuleSession& session, SettleResult& result) {
  const ExchangeKeeping keeping;
  std::vector<std::string> removed;
  const Status pruned = PruneExchangeFolders(session.options().work, keeping, &removed);
  result.json["removed"] = removed;
  if (!removed.empty())
    result.text += "Removed " + Counted(static_cast<long long>(removed.size()), "old exchange folder") +
                   " (kept: the newest " + std::to_string(keeping.sendsPerSerial) + " sends of each declaration and " +
                   std::to_string(keeping.replies) + " answers, of the last " + std::to_string(keeping.days) +
                   " days).\n";
  if (!pruned.ok()) {
    session.LogError("an old exchange folder was not removed", pruned.text());
    result.text += "An old exchange folder was not removed: " + pruned.text() + "\n";
  }
}

}  // namespace kq::app
