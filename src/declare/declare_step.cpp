/*
 * Turns raised errors, refusals and failed store steps into Status values, with the detail written
 * to the log and database failures answered under one fixed code and text.
 */
#include "src/declare/declare_step.h"

namespace kq {

Status CaughtStatus(const std::string& method, const std::exception& e) {
  const std::string text = "[" + method + "]" + e.what();
  LogError(text);
  // The caught object comes by reference, so its real type is still there to test.
  if (dynamic_cast<const DatabaseError*>(&e)) return Status::Error(kErrDatabase, kMsgDatabase);
  return Status::Error(kErrCaught, text);
}

Status Refused(int32_t code, const std::string& text) {
  LogError(text);
  return Status::Error(code, text);
}

Status StoreOutcome(const std::string& method, Status s) {
  if (s.code() != kErrDatabase) return s;
  LogError(method + " " + s.text());
  return Status::Error(kErrDatabase, kMsgDatabase);
}

bool Recorded(IErrorInfo* lastError, const Status& s) {
  if (s.ok()) return true;
  lastError->SetError(s.code(), s.text());
  return false;
}

}  // namespace kq
