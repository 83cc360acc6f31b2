// The outcome of a step as a value: OK, or a code and a text that names the
// cause once. Every statement routine, loader, batch step and file write
// returns one; only the operation boundary (RunOperation) turns a failed
// Status into the manager's LastError. An OK Status holds nothing (a null
// pointer), so passing success around costs a word.
#pragma once

#include <memory>
#include <string>
#include <utility>

#pragma GCC visibility push(default)

namespace kq {

class [[nodiscard]] Status {
 public:
  // OK.
  Status() = default;
  static Status Ok() { return Status(); }
  // A failure: code as LastError would carry it (1 for a business rule,
  // 1000001 for a caught error, 1000002 for a failed statement, ...), text
  // the cause in words.
  static Status Error(int code, std::string text) {
    Status s;
    s.state_ = std::make_unique<State>(State{code, std::move(text)});
    return s;
  }

  Status(const Status& o)
      : state_(o.state_ ? std::make_unique<State>(*o.state_) : nullptr) {}
  Status& operator=(const Status& o) {
    if (this != &o) state_ = o.state_ ? std::make_unique<State>(*o.state_) : nullptr;
    return *this;
  }
  Status(Status&&) noexcept = default;
  Status& operator=(Status&&) noexcept = default;

  bool ok() const { return !state_; }
  explicit operator bool() const { return ok(); }
  // 0 when OK.
  int code() const { return state_ ? state_->code : 0; }
  // Empty when OK.
  const std::string& text() const {
    static const std::string kEmpty;
    return state_ ? state_->text : kEmpty;
  }
  // Explicitly drops the outcome (a best-effort step whose failure is logged
  // elsewhere); say why beside the call.
  void IgnoreError() const {}

 private:
  struct State {
    int code;
    std::string text;
  };
  std::unique_ptr<State> state_;
};

}  // namespace kq

// Returns a failed Status from the enclosing function.
#define KQ_RETURN_IF_ERROR(expr)              \
  do {                                        \
    ::kq::Status kq_status_ = (expr);         \
    if (!kq_status_.ok()) return kq_status_;  \
  } while (0)

#pragma GCC visibility pop
