// The four logging helpers over the host log (IDebugger, reached through the
// factory on every call). Each does nothing when the host published no entry
// table, and none of them raises.
#pragma once

#include <string>

namespace kq {

// Entry and exit of "Class.Method", only when the log is active.
void LogEnter(const std::string& method);
void LogLeave(const std::string& method);
// A message, only when the log is active.
void LogFailure(const std::string& message);
// An error, always: a message beginning with "[" goes to the wide-text form.
void LogError(const std::string& message);

// While it lives, keeps the text of the last error logged (LogError), so that
// a caller can report what a guarded step logged as its failure. Captures
// nest: the innermost one keeps the text.
class LoggedErrors {
 public:
  LoggedErrors();
  ~LoggedErrors();
  LoggedErrors(const LoggedErrors&) = delete;
  LoggedErrors& operator=(const LoggedErrors&) = delete;
  // Empty when nothing was logged.
  const std::string& Last() const { return last_; }

 private:
  friend void LogError(const std::string& message);
  LoggedErrors* outer_;
  std::string last_;
};

// Logs entry on construction and exit on destruction.
class LogScope {
 public:
  explicit LogScope(std::string method) : method_(std::move(method)) { LogEnter(method_); }
  ~LogScope() { LogLeave(method_); }
  LogScope(const LogScope&) = delete;
  LogScope& operator=(const LogScope&) = delete;
  const std::string& method() const { return method_; }

 private:
  std::string method_;
};

}  // namespace kq
