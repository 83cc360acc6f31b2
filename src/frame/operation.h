// The one boundary helper of every manager operation: entry and exit logging,
// and a raised error turned into LastError, so no operation writes it by hand.
#pragma once

#include <exception>
#include <string>
#include <utility>

#include "kq/base/status.h"
#include "kq/error_info.h"
#include "kq/errors.h"
#include "src/frame/log.h"

namespace kq {

// "[method]" + the error's text: logged (LogError) and recorded in lastError
// with 1000001. A DatabaseError is recorded as 1000002 with the fixed text.
void ReportCaught(IErrorInfo* lastError, const std::string& method, const std::exception& e);

// A failed step's Status recorded in lastError, the only place where a Status
// becomes LastError: the log line "[method]" + its text (a caught error's
// text names its place already), then code 1000002 with the fixed text (the
// cause stays in the log), any other code with its text as it is.
void ReportStatus(IErrorInfo* lastError, const std::string& method, const Status& status);

// A raised error as a Status, for a step that catches at its own boundary:
// 1000001 with "[where]" + the error's text (LastError shows it as it is),
// 1000002 for a DatabaseError.
Status RaisedStatus(const std::string& where, const std::exception& e);

// Runs body() (answering a Status); a raised error becomes RaisedStatus.
template <class F>
Status Guarded(const std::string& where, F&& body) {
  try {
    return std::forward<F>(body)();
  } catch (const std::exception& e) {
    return RaisedStatus(where, e);
  }
}

// The operation boundary for a body that answers a Status: 0 when OK, else
// the failure reported (ReportStatus) and -1. A raised error is reported by
// ReportCaught.
template <class F>
int32_t RunStatusOperation(IErrorInfo* lastError, const std::string& method, F&& body) {
  LogScope scope(method);
  try {
    const Status status = std::forward<F>(body)();
    if (status.ok()) return 0;
    ReportStatus(lastError, method, status);
  } catch (const std::exception& e) {
    ReportCaught(lastError, method, e);
  }
  return -1;
}

// Runs body() between LogEnter/LogLeave of method ("Class.Operation"). A raised
// error is reported by ReportCaught and the result is `failure`.
template <class R, class F>
R RunOperation(IErrorInfo* lastError, const std::string& method, R failure, F&& body) {
  LogScope scope(method);
  try {
    return std::forward<F>(body)();
  } catch (const std::exception& e) {
    ReportCaught(lastError, method, e);
    return failure;
  }
}

// The same for an operation with no result.
template <class F>
void RunProcedure(IErrorInfo* lastError, const std::string& method, F&& body) {
  LogScope scope(method);
  try {
    std::forward<F>(body)();
  } catch (const std::exception& e) {
    ReportCaught(lastError, method, e);
  }
}

// A guard that only logs: "[name]" + the error's text; returns false on error.
template <class F>
[[nodiscard]] bool LogGuard(const std::string& bracketName, F&& body) {
  try {
    std::forward<F>(body)();
    return true;
  } catch (const std::exception& e) {
    LogError(bracketName + e.what());
    return false;
  }
}

// The same for a step whose failure the caller lets pass: it is logged only.
template <class F>
void LogCaught(const std::string& bracketName, F&& body) {
  static_cast<void>(LogGuard(bracketName, std::forward<F>(body)));
}

}  // namespace kq
