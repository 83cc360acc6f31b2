// The bureau database's log (WAL) copied into the database on a thread of
// its own after a declaration is stored, so the sender's answer does not
// wait for it. A declaration is durable once its commit is in the log; the
// copy is the log's upkeep, which SQLite would otherwise do inside that
// commit. A copy that cannot run now (the log is being read) is left to the
// next one, or to the database's last connection when it closes.
#pragma once

#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>

#include "bureau/bureau_db.h"

namespace kq::bureau {

class WalCheckpointer {
 public:
  // Opens a connection of its own to the database file.
  WalCheckpointer(const std::string& path, const std::string& schemaSql);
  // Ends the thread (a copy under way is finished first).
  ~WalCheckpointer();
  WalCheckpointer(const WalCheckpointer&) = delete;
  WalCheckpointer& operator=(const WalCheckpointer&) = delete;

  // Asks for a copy; returns at once.
  void Request();

 private:
  void Run();

  BureauDb db_;
  std::mutex mutex_;
  std::condition_variable changed_;
  bool requested_ = false, stopping_ = false;
  std::thread thread_;  // last: started when the rest is ready
};

}  // namespace kq::bureau
