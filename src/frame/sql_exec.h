// Running the manager's statements on the host database. The database answers
// false for a failed statement; these helpers hand its error text back.
#pragma once

#include <string>

#include "kq/base/status.h"
#include "kq/host/database.h"

namespace kq {

// A query opened on sql, or null when it does not open (errorText then holds
// the database's text).
[[nodiscard]] Ref<IDBQuery> OpenQuery(const std::string& sql, std::string& errorText);
// Executes one statement; false with the database's text when it fails.
[[nodiscard]] bool ExecuteSQL(const std::string& sql, std::string& errorText);
// The log line of a failed statement: method " Execute Error：SQL = " sql
// "，Error = " errorText.
void LogExecuteError(const std::string& method, const std::string& sql, const std::string& errorText);
// A failed statement as a Status: 1000002, its text "Execute Error：SQL = "
// sql "，Error = " errorText (what the boundary logs; LastError then shows
// the fixed text).
Status StatementStatus(const std::string& sql, const std::string& errorText);
// Runs the statement; its failure as StatementStatus.
Status Execute(const std::string& sql);

}  // namespace kq
