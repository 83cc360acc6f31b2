// A forward statement read ahead on a thread of its own: the thread steps
// the statement and copies its rows into batches, handed over a few at a
// time, while the query's reader turns the rows before them into records.
// Each step and the copy of its row take the connection's use
// (SqliteDB::Use), as every other use of the connection does.
#pragma once

#include <atomic>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "host/query_rows.h"

namespace kq::host {

class ReadAhead {
 public:
  static constexpr size_t kBatchRows = 256;
  // Full batches waiting for the reader at most (one more is being filled).
  static constexpr size_t kBatchesAhead = 2;

  // Steps stmt on from its current row; names: its columns.
  ReadAhead(SqliteDB& db, sqlite3_stmt* stmt, std::vector<std::string> names);
  // Stops the thread and waits for it: the statement is the caller's again.
  // The caller must not hold the connection's use.
  ~ReadAhead();
  ReadAhead(const ReadAhead&) = delete;
  ReadAhead& operator=(const ReadAhead&) = delete;

  // The next batch of rows, waited for; null after the last one. spent: the
  // batch read before, kept for a later batch when nothing else holds it.
  std::shared_ptr<const QueryRows> Take(std::shared_ptr<const QueryRows> spent);
  // After the last batch: whether a step failed, and SQLite's text of it.
  bool Failed() const { return failed_; }
  const std::string& ErrorText() const { return error_; }
  const std::vector<std::string>& Names() const { return names_; }

 private:
  void Run();
  void Read();  // Run's work; what it raises ends the rows as a failed step
  // A batch to fill, recycled when one is spare.
  std::shared_ptr<QueryRows> Blank();

  SqliteDB& db_;
  sqlite3_stmt* stmt_;
  const std::vector<std::string> names_;
  std::mutex mutex_;  // guards what follows but stmt_, which only the thread touches
  std::condition_variable ready_;  // a batch is full, or the rows ended
  std::condition_variable room_;   // a batch was taken, or stop_
  std::deque<std::shared_ptr<const QueryRows>> full_;
  std::vector<std::shared_ptr<QueryRows>> spare_;
  std::atomic<bool> stop_{false};
  bool ended_ = false;
  bool failed_ = false;
  std::string error_;
  std::thread thread_;  // last: started once the rest is made
};

}  // namespace kq::host
