// A step of the declaration manager below its interface operations (lock,
// unlock, serial, request parameters, files): its entry and exit are logged
// under its name and a raised error is caught at its own boundary, so the
// step hands back its outcome as a Status and never through LastError.
#pragma once

#include <exception>
#include <optional>
#include <string>
#include <utility>

#include "kq/base/status.h"
#include "kq/error_info.h"
#include "kq/errors.h"
#include "kq/host/database.h"
#include "src/frame/db_transaction.h"
#include "src/frame/log.h"

namespace kq {

// The Status of a caught error, as RunOperation records it in LastError:
// "[method]" + its text with 1000001, a database error as 1000002 (logged).
Status CaughtStatus(const std::string& method, const std::exception& e);

// Runs body() (which answers a Status) between LogEnter/LogLeave of method;
// a raised error becomes CaughtStatus.
template <class F>
Status RunStep(const std::string& method, F&& body) {
  LogScope scope(method);
  try {
    return std::forward<F>(body)();
  } catch (const std::exception& e) {
    return CaughtStatus(method, e);
  }
}

// A business failure: logged, and handed back with its code.
Status Refused(int32_t code, const std::string& text);

// The outcome of a settlement store step as this manager answers it: a
// failed statement is logged under method with the statement and the
// database's text, and answered as 1000002 with the fixed text; any other
// outcome as it is.
Status StoreOutcome(const std::string& method, Status s);

// Records a failed Status in lastError; answers whether s was OK.
bool Recorded(IErrorInfo* lastError, const Status& s);

// Runs body() (answering a Status) in a transaction of db (a savepoint
// inside an open one) and commits when it is OK; a failed or raising body
// is rolled back. A begin or commit that fails is failCode with failText
// (the database's own text logged). *outermost says whether the commit
// ended the outermost transaction.
template <class F>
Status InTransaction(IDBMechanism* db, int32_t failCode, const std::string& failText, bool* outermost, F&& body) {
  const bool outer = !db->InTransaction();
  std::optional<DbTransaction> tx;
  try {
    tx.emplace(db);
  } catch (const DatabaseError& e) {
    LogError(e.what());
    return Refused(failCode, failText);
  }
  Status s = std::forward<F>(body)();
  if (!s.ok()) return s;
  try {
    tx->Commit();
  } catch (const DatabaseError& e) {
    LogError(e.what());
    return Refused(failCode, failText);
  }
  if (outermost) *outermost = outer;
  return s;
}

}  // namespace kq
