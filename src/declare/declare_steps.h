// The checked steps of the declaration manager's amendment, invalidation and
// feedback work: a statement, a table's column list and a save of a record,
// each answering its outcome as a Status.
#pragma once

#include <string>
#include <vector>

#include "kq/base/status.h"
#include "kq/declare.h"
#include "kq/managers.h"

namespace kq {

// Runs one statement. A failure is logged under method with the statement
// and the database's text, and answered as 1000002 "执行数据库操作失败，请联系服务商。".
[[nodiscard]] Status ExecuteStep(const std::string& method, const std::string& sql);
// The column names of table in their order, read from the table itself.
[[nodiscard]] Status ColumnsOf(const std::string& method, const std::string& table, std::vector<std::string>& columns);
// Saves the record through the register (Part of the manager's interface);
// a failure answers the register's code and text.
[[nodiscard]] Status SaveDeclaration(IJWRYNDSBDeclareManager& manager, IJWRYNDSBDeclareInfo* info);
// The host's data-change notification of table for month, keyed by "SDYF".
void NotifyTableChanged(const std::string& table, const std::string& month);
// Sets lastError from a failed status; answers 0 for OK and -1 otherwise.
int32_t OperationResult(IErrorInfo* lastError, const Status& status);

}  // namespace kq
