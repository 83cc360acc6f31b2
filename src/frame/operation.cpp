#include "src/frame/operation.h"

namespace kq {

void ReportCaught(IErrorInfo* lastError, const std::string& method, const std::exception& e) {
  const std::string text = "[" + method + "]" + e.what();
  LogError(text);
  if (!lastError) return;
  if (dynamic_cast<const DatabaseError*>(&e))
    lastError->SetError(kErrDatabase, kMsgDatabase);
  else
    lastError->SetError(kErrCaught, text);
}

}  // namespace kq
