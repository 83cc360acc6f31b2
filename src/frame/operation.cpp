/*
 * Turns a raised exception or a failed Status into a log line and an entry in lastError, with
 * database details kept to the log.
 */
#include "src/frame/operation.h"

namespace kq {

void ReportCaught(IErrorInfo* lastError, const std::string& method, const std::exception& e) {
  const std::string text = "[" + method + "]" + e.what();
  LogError(text);
  // Comes after the logging, so a caller without an error object still leaves a trace.
  if (!lastError) return;
  if (dynamic_cast<const DatabaseError*>(&e))
    lastError->SetError(kErrDatabase, kMsgDatabase);
  else
    lastError->SetError(kErrCaught, text);
}

void ReportStatus(IErrorInfo* lastError, const std::string& method, const Status& status) {
  if (status.ok()) return;
  // RaisedStatus("A.Load", e) with e's text "x" gives "[A.Load]x". As kErrCaught it is logged
  // unchanged; as kErrDatabase, reported by "A.Run", it becomes "[A.Run][A.Load]x".
  LogError(status.code() == kErrCaught ? status.text() : "[" + method + "]" + status.text());
  if (!lastError) return;
  if (status.code() == kErrDatabase)
    lastError->SetError(kErrDatabase, kMsgDatabase);
  else
    lastError->SetError(status.code(), status.text());
}

Status RaisedStatus(const std::string& where, const std::exception& e) {
  const bool database = dynamic_cast<const DatabaseError*>(&e) != nullptr;
  return Status::Error(database ? kErrDatabase : kErrCaught, "[" + where + "]" + e.what());
}

}  // namespace kq
