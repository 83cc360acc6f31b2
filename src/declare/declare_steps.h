// The checked steps of the declaration manager's amendment, invalidation and
// feedback work: a save of a record, the host's change notification and the
// outcome of an operation.
#pragma once

#include <string>

#include "kq/base/status.h"
#include "kq/declare.h"
#include "kq/managers.h"
#include "src/declare/declare_manager.h"

namespace kq {

// Saves the record in the register; a failure answers the register's code
// and text.
[[nodiscard]] Status SaveDeclaration(TJWRYNDSBDeclareManager& manager, IJWRYNDSBDeclareInfo* info);
// The host's data-change notification of table for month, keyed by "SDYF".
void NotifyTableChanged(const std::string& table, const std::string& month);
// Sets lastError from a failed status; answers 0 for OK and -1 otherwise.
int32_t OperationResult(IErrorInfo* lastError, const Status& status);

}  // namespace kq
