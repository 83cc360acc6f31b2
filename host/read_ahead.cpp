/*
 * A producer thread steps the statement into batches, and the reader takes them in order from a
 * bounded queue. Spent batches return through Take and are filled again, which saves allocations.
 * Batches, the end of the rows and its error change under one mutex; ready_ wakes the reader and
 * room_ the thread.
 */
#include "host/read_ahead.h"

#include <sqlite3.h>

#include "host/sqlite_db.h"

namespace kq::host {

ReadAhead::ReadAhead(SqliteDB& db, sqlite3_stmt* stmt, std::vector<std::string> names)
    : db_(db), stmt_(stmt), names_(std::move(names)), thread_([this] { Run(); }) {}

ReadAhead::~ReadAhead() {
  {
    std::lock_guard lock(mutex_);
    // Set under the mutex, or the thread could test its wait condition, miss the notification and
    // sleep on while join waits.
    stop_ = true;
  }
  room_.notify_all();
  thread_.join();
}

std::shared_ptr<QueryRows> ReadAhead::Blank() {
  std::shared_ptr<QueryRows> batch;
  {
    std::lock_guard lock(mutex_);
    if (!spare_.empty()) {
      batch = std::move(spare_.back());
      spare_.pop_back();
    }
  }
  if (!batch) {
    batch = std::make_shared<QueryRows>();
    batch->names = names_;
  }
  batch->ClearRows();
  return batch;
}

void ReadAhead::Run() {
  try {
    Read();
  } catch (const std::exception& e) {
    // Out of memory for a batch: the rows end there, as after a failed step.
    {
      std::lock_guard lock(mutex_);
      ended_ = failed_ = true;
      error_ = e.what();
    }
    ready_.notify_one();
  }
}

void ReadAhead::Read() {
  for (;;) {
    {
      std::unique_lock lock(mutex_);
      room_.wait(lock, [this] { return stop_ || full_.size() < kBatchesAhead; });
      if (stop_) return;
    }
    std::shared_ptr<QueryRows> batch = Blank();
    int rc = SQLITE_ROW;
    std::string error;
    // stop_ is tested before each row as well, so the destructor does not have to wait for a whole
    // batch.
    while (batch->Count() < kBatchRows && !stop_.load(std::memory_order_relaxed)) {
      // Taken anew for each row, which lets other users of the connection in between rows.
      const auto use = db_.Use();
      rc = sqlite3_step(stmt_);
      if (rc != SQLITE_ROW) {
        if (rc != SQLITE_DONE) error = sqlite3_errmsg(db_.Handle());  // of this step: the use is still held
        break;
      }
      batch->Append(stmt_);
    }
    {
      std::lock_guard lock(mutex_);
      if (stop_) return;
      // Rows read before the end or a failed step are still handed over, even when they do not
      // fill a batch.
      if (batch->Count() > 0) full_.push_back(std::move(batch));
      if (rc != SQLITE_ROW) {
        ended_ = true;
        failed_ = rc != SQLITE_DONE;
        error_ = std::move(error);
      }
    }
    ready_.notify_one();
    if (rc != SQLITE_ROW) return;
  }
}

std::shared_ptr<const QueryRows> ReadAhead::Take(std::shared_ptr<const QueryRows> spent) {
  std::unique_lock lock(mutex_);
  // Only this thread's fields could share the batch: its count is stable here.
  if (spent && spent.use_count() == 1 && spare_.size() < 2 && spent->names == names_)
    spare_.push_back(std::const_pointer_cast<QueryRows>(std::move(spent)));
  ready_.wait(lock, [this] { return !full_.empty() || ended_; });
  // Queued batches go out first, so null means that the rows have ended and none are left.
  if (full_.empty()) return nullptr;
  std::shared_ptr<const QueryRows> batch = std::move(full_.front());
  full_.pop_front();
  lock.unlock();
  room_.notify_one();
  return batch;
}

}  // namespace kq::host
