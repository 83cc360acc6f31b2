// The withholding report's rows stored on a thread of their own while the
// file is still being read: the reader hands each row to the pipe, which
// passes them on to its sink in batches, in the order they came. Only a few
// batches wait at a time (the reader waits for room), so memory stays flat
// whatever the file's length. What the sink raises is raised again to the
// reader: at its next Add, or at Close.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <exception>
#include <mutex>
#include <thread>
#include <vector>

#include "bureau/received_declaration.h"

namespace kq::bureau {

class RowPipe : public RowSink {
 public:
  // The sink is used by the pipe's thread alone until Close returns.
  explicit RowPipe(RowSink& sink, size_t batchRows = 256, size_t maxWaiting = 4);
  // Without Close, the rows not yet stored are dropped (the sink may have
  // some of them); the thread is always ended before the pipe is gone.
  ~RowPipe();
  RowPipe(const RowPipe&) = delete;
  RowPipe& operator=(const RowPipe&) = delete;

  void Add(const DeclarationRow& row) override;
  // The sink forgets its rows once those given before have reached it.
  void Clear() override;
  // Returns once every row given has reached the sink; raises what the sink
  // raised. Nothing may be added after.
  void Close();

 private:
  struct Batch {
    std::vector<DeclarationRow> rows;  // the first `count` are the batch's
    size_t count = 0;
    bool clear = false;  // the sink forgets its rows (after those before)
  };
  void Hand();   // the batch being filled goes to the queue
  void Store();  // the thread: the queue's batches to the sink

  RowSink& sink_;
  const size_t batchRows_, maxWaiting_;
  Batch filling_;
  std::mutex mutex_;  // over the members below
  std::condition_variable changed_;
  std::deque<Batch> waiting_;
  std::vector<Batch> spare_;  // stored batches, their rows' room kept
  bool closing_ = false;
  std::exception_ptr failed_;
  std::thread thread_;  // last: started when the rest is ready
};

}  // namespace kq::bureau
