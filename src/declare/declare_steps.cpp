/*
 * Small steps that save a record, announce a changed table to the host with the current agent's
 * identifiers, and turn a Status into a 0 or -1 result with the reason logged.
 */
#include "src/declare/declare_steps.h"

#include "src/frame/log.h"
#include "src/frame/services.h"

namespace kq {

Status SaveDeclaration(TJWRYNDSBDeclareManager& manager, IJWRYNDSBDeclareInfo* info) {
  return manager.SaveRecord(info);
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
