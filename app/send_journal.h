// The host's journal of declaration sends, so that a send that died between
// its lock and the bureau's answer (a kill, a crash, a lost link) is found
// and settled by the next command. Each send holds an entry
// "sending/<serial>.send" in the working folder from before the module
// locks the declaration until its outcome is stored, with an advisory lock
// on it (flock) for as long as the sending process lives: an entry whose
// lock can be taken belongs to a send that died.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "kq/base/status.h"

namespace kq::app {

class SendJournal {
 public:
  // An entry held by this process; the entry stays when it is dropped
  // without Finish (what a kill leaves), only its lock goes.
  class Entry {
   public:
    Entry(std::string path, int fd) : path_(std::move(path)), fd_(fd) {}
    ~Entry();
    Entry(const Entry&) = delete;
    Entry& operator=(const Entry&) = delete;
    // The send's outcome is stored: the entry is removed.
    [[nodiscard]] Status Finish();

   private:
    std::string path_;
    int fd_;
  };

  enum class Claim {
    New,    // no entry was there: this process sends
    Dead,   // an entry of a send that died, now held by this process
    Busy,   // another living process is sending it
  };

  // The journal of declaration sends; folder and suffix name another one
  // of the same kind (the payments: "paying", ".pay").
  explicit SendJournal(const std::string& workDir, const std::string& folder = "sending",
                       std::string suffix = ".send");

  // Takes the serial's entry: *entry is set for New and Dead. A New entry
  // holds content from its first moment on.
  [[nodiscard]] Status Take(const std::string& serial, Claim* claim, std::unique_ptr<Entry>* entry,
                            const std::string& content = "");
  // The serials that have an entry now.
  [[nodiscard]] Status Serials(std::vector<std::string>* serials);
  // What the serial's entry holds.
  [[nodiscard]] Status Read(const std::string& serial, std::string* content) const;

 private:
  std::string PathOf(const std::string& serial) const;
  std::string folder_;
  std::string suffix_;
};

}  // namespace kq::app
