#include "bureau/wal_checkpointer.h"

#include <cstdio>

namespace kq::bureau {

WalCheckpointer::WalCheckpointer(const std::string& path, const std::string& schemaSql)
    : db_(path, schemaSql), thread_([this] { Run(); }) {}

WalCheckpointer::~WalCheckpointer() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  changed_.notify_all();
  thread_.join();
}

void WalCheckpointer::Request() {
  {
    std::lock_guard lock(mutex_);
    requested_ = true;
  }
  changed_.notify_all();
}

void WalCheckpointer::Run() {
  for (;;) {
    {
      std::unique_lock lock(mutex_);
      changed_.wait(lock, [&] { return requested_ || stopping_; });
      if (stopping_) return;
      requested_ = false;
    }
    // Passive: it waits for no one and takes no lock a writer needs; what
    // it cannot copy now stays in the log, as safe as before. Any other
    // failure is said: the log would grow without anyone knowing.
    const int rc = sqlite3_wal_checkpoint_v2(db_.handle(), nullptr, SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
    if (rc != SQLITE_OK && rc != SQLITE_BUSY)
      std::fprintf(stderr, "kqbureau: the log cannot be copied into the database: %s\n", sqlite3_errmsg(db_.handle()));
  }
}

}  // namespace kq::bureau
