#include "src/declare/declare_steps.h"

#include "kq/base/text.h"
#include "src/frame/log.h"
#include "src/frame/services.h"
#include "src/frame/sql_exec.h"
#include "kq/base/format_sql.h"

namespace kq {

Status ExecuteStep(const std::string& method, const std::string& sql) {
  std::string error;
  if (ExecuteSQL(sql, error)) return Status::Ok();
  LogExecuteError(method, sql, error);
  return Status::Error(kErrDatabase, kMsgDatabase);
}

Status ColumnsOf(const std::string& method, const std::string& table, std::vector<std::string>& columns) {
  columns.clear();
  const std::string sql = FormatSQL("SELECT * FROM %s WHERE 1 = 0", {table});
  std::string error;
  Ref<IDBQuery> query = OpenQuery(sql, error);
  if (!query) {
    LogExecuteError(method, sql, error);
    return Status::Error(kErrDatabase, kMsgDatabase);
  }
  Ref<IDBFieldDefs> defs = query->FieldDefs();
  for (int32_t i = 0; i < defs->Count(); ++i) columns.push_back(defs->Item(i)->Name());
  return Status::Ok();
}

Status SaveDeclaration(IJWRYNDSBDeclareManager& manager, IJWRYNDSBDeclareInfo* info) {
  if (manager.SaveDeclareInfo(info) == 0) return Status::Ok();
  Ref<IErrorInfo> error = manager.LastError();
  return Status::Error(error->GetErrorCode(), error->GetErrorMessage());
}

void NotifyTableChanged(const std::string& table, const std::string& month) {
  Ref<IKjywrInfo> agent = Agent();
  UIService()->NotifyDataChanged(table, agent->RegistrationSeq(), month, "SDYF", agent->SWDJZH(), agent->KJYWRID());
}

int32_t OperationResult(IErrorInfo* lastError, const Status& status) {
  if (status.ok()) return 0;
  LogError(status.text());
  lastError->SetError(status.code(), status.text());
  return -1;
}

}  // namespace kq
