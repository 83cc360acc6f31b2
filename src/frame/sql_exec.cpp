/*
 * Runs statements on a query or command newly made through DB() for each call and turns a false
 * answer into the database's own error text, or into a Status through Execute.
 */
#include "src/frame/sql_exec.h"

#include "kq/error_info.h"
#include "src/frame/log.h"
#include "src/frame/services.h"

namespace kq {

Ref<IDBQuery> OpenQuery(const std::string& sql, std::string& errorText) {
  Ref<IDBQuery> query = DB()->NewQuery();
  if (query->OpenSQL(sql)) return query;
  // errorText is written on failure only, so after a success it keeps whatever the caller had in
  // it.
  errorText = query->LastErrorText();
  return {};
}

bool ExecuteSQL(const std::string& sql, std::string& errorText) {
  Ref<IDBCommand> command = DB()->NewCommand(false);
  if (command->ExecuteSQL(sql)) return true;
  errorText = command->LastErrorText();
  return false;
}

void LogExecuteError(const std::string& method, const std::string& sql, const std::string& errorText) {
  LogError(method + " Execute Error：SQL = " + sql + "，Error = " + errorText);
}

Status StatementStatus(const std::string& sql, const std::string& errorText) {
  return Status::Error(kErrDatabase, "Execute Error：SQL = " + sql + "，Error = " + errorText);
}

Status Execute(const std::string& sql) {
  std::string error;
  if (ExecuteSQL(sql, error)) return Status::Ok();
  return StatementStatus(sql, error);
}

}  // namespace kq
