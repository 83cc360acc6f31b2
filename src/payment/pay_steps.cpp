/*
 * Gives the payment steps one way to fail: details go to the log under the name from Method, and
 * the caller gets a Status with a code and a text fit to show.
 */
#include "src/payment/pay_steps.h"

#include "kq/errors.h"
#include "src/frame/sql_exec.h"
#include "src/payment/tax_pay_manager.h"

namespace kq::pay {

std::string Method(const char* operation) { return std::string(TJWRYNDSBTaxPayManager::kClassName) + "." + operation; }

Status ExecuteStep(const std::string& method, const std::string& sql) {
  std::string error;
  if (ExecuteSQL(sql, error)) return Status::Ok();
  LogExecuteError(method, sql, error);
  return Status::Error(kErrDatabase, kMsgDatabase);
}

Status QueryStep(const std::string& method, const std::string& sql, int32_t code, const std::string& text,
                 Ref<IDBQuery>* query) {
  std::string error;
  *query = OpenQuery(sql, error);
  if (*query) return Status::Ok();
  LogExecuteError(method, sql, error);
  return Status::Error(code, text);
}

Status CaughtStatus(const std::string& method, const std::exception& e) {
  const std::string text = "[" + method + "]" + e.what();
  LogError(text);
  // A database error's own text stays in the log and the caller sees only the general message;
  // other exceptions pass their text on.
  if (dynamic_cast<const DatabaseError*>(&e)) return Status::Error(kErrDatabase, kMsgDatabase);
  return Status::Error(kErrCaught, text);
}

int32_t Outcome(IErrorInfo* lastError, const Status& status, int32_t success, int32_t failure) {
  // Success leaves lastError untouched, so an earlier error stays in it; callers should go by the
  // returned number.
  if (status.ok()) return success;
  lastError->SetError(status.code(), status.text());
  return failure;
}

}  // namespace kq::pay
