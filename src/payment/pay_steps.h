// The checked steps of the payment work: a statement, a query, a step that
// logs and catches like an operation, and the outcome of a step turned into
// the manager's LastError at the operation's boundary.
#pragma once

#include <exception>
#include <string>

#include "kq/base/status.h"
#include "kq/error_info.h"
#include "kq/host/database.h"
#include "src/frame/log.h"

namespace kq::pay {

// "TJWRYNDSBTaxPayManager." + operation: the log name of an operation or step.
std::string Method(const char* operation);

// Runs one statement. A failure is logged under method with the statement
// and the database's text, and answered as 1000002 "执行数据库操作失败，请联系服务商。".
[[nodiscard]] Status ExecuteStep(const std::string& method, const std::string& sql);
// Opens a query into *query; when it does not open, the statement is logged
// and the answer is code with text.
[[nodiscard]] Status QueryStep(const std::string& method, const std::string& sql, int32_t code,
                               const std::string& text, Ref<IDBQuery>* query);

// An error raised inside a step as its Status: a database error as 1000002,
// any other as 1000001 "[method]" + its text (logged either way).
Status CaughtStatus(const std::string& method, const std::exception& e);

// Runs body() (answering a Status) between the entry and exit log lines of
// method; a raised error becomes CaughtStatus.
template <class F>
[[nodiscard]] Status RunStep(const std::string& method, F&& body) {
  LogScope scope(method);
  try {
    return std::forward<F>(body)();
  } catch (const std::exception& e) {
    return CaughtStatus(method, e);
  }
}

// At an operation's boundary: OK answers success; a failure is stored in
// lastError and answers failure.
int32_t Outcome(IErrorInfo* lastError, const Status& status, int32_t success = 0, int32_t failure = -1);

}  // namespace kq::pay

// Inside an operation's body: a failed step is stored in lastError and the
// operation answers -1.
#define KQ_RETURN_RESULT_IF_ERROR(lastError, expr)                                      \
  do {                                                                                \
    ::kq::Status kq_step_ = (expr);                                                   \
    if (!kq_step_.ok()) return ::kq::pay::Outcome((lastError), kq_step_);             \
  } while (0)
