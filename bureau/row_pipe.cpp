/*
 * Moves rows between two threads by handing over whole batches. The caller's thread alone fills
 * filling_; Hand queues it in waiting_ under mutex_, and Store takes it from there, so the sink is
 * called with no lock held. Emptied batches return through spare_.
 */
#include "bureau/row_pipe.h"

#include <utility>

namespace kq::bureau {

// A maxWaiting of 0 would leave Hand waiting for room for ever.
RowPipe::RowPipe(RowSink& sink, size_t batchRows, size_t maxWaiting)
    : sink_(sink), batchRows_(batchRows > 0 ? batchRows : 1), maxWaiting_(maxWaiting > 0 ? maxWaiting : 1),
      thread_([this] { Store(); }) {}

RowPipe::~RowPipe() {
  if (!thread_.joinable()) return;
  {
    std::lock_guard lock(mutex_);
    waiting_.clear();
    closing_ = true;
  }
  changed_.notify_all();
  thread_.join();
}

void RowPipe::Add(const DeclarationRow& row) {
  Batch& b = filling_;
  // Rows from count on are leftovers of an earlier use; assigning over them reuses their strings'
  // memory.
  if (b.count < b.rows.size())
    b.rows[b.count] = row;
  else
    b.rows.push_back(row);
  if (++b.count >= batchRows_) Hand();
}

void RowPipe::Clear() {
  // The flag travels behind the rows already in this batch, so Store adds those first and then
  // clears.
  filling_.clear = true;
  Hand();
}

void RowPipe::Hand() {
  std::unique_lock lock(mutex_);
  changed_.wait(lock, [&] { return waiting_.size() < maxWaiting_ || failed_; });
  // failed_ is never reset, so every later Hand raises it too.
  if (failed_) std::rethrow_exception(failed_);
  waiting_.push_back(std::move(filling_));
  filling_ = Batch{};
  if (!spare_.empty()) {
    filling_ = std::move(spare_.back());
    spare_.pop_back();
  }
  lock.unlock();
  changed_.notify_all();
}

void RowPipe::Close() {
  if (!thread_.joinable()) return;
  // A raise here leaves the thread to the destructor.
  if (filling_.count > 0) Hand();
  {
    std::lock_guard lock(mutex_);
    closing_ = true;
  }
  changed_.notify_all();
  thread_.join();
  if (failed_) std::rethrow_exception(failed_);
}

void RowPipe::Store() {
  for (;;) {
    Batch b;
    {
      std::unique_lock lock(mutex_);
      changed_.wait(lock, [&] { return !waiting_.empty() || closing_; });
      // closing_ ends the loop only once the queue is empty.
      if (waiting_.empty()) return;
      b = std::move(waiting_.front());
      waiting_.pop_front();
    }
    changed_.notify_all();  // room for the reader
    try {
      for (size_t i = 0; i < b.count; ++i) sink_.Add(b.rows[i]);
      if (b.clear) sink_.Clear();
    } catch (...) {
      {
        std::lock_guard lock(mutex_);
        failed_ = std::current_exception();
        waiting_.clear();
      }
      changed_.notify_all();
      return;
    }
    b.count = 0;
    b.clear = false;
    std::lock_guard lock(mutex_);
    spare_.push_back(std::move(b));
  }
}

}  // namespace kq::bureau
