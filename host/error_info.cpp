/*
 * Keeps one error as a code and message pair, where code 0 means none.
 */
#include "host/error_info.h"

namespace kq::host {

void ErrorInfo::Assign(IErrorInfo* other) {
  if (!other) {
    ClearError();
    return;
  }
  code_ = other->GetErrorCode();
  message_ = other->GetErrorMessage();
}

void ErrorInfo::ClearError() {
  code_ = 0;
  message_.clear();
}

void ErrorInfo::SetError(int32_t code, const std::string& message) {
  code_ = code;
  message_ = message;
}

// The caller gets the one reference Detach leaves; a null out is ignored.
void NewErrorInfo(IErrorInfo** out) {
  if (!out) return;
  *out = MakeRef<ErrorInfo>().Detach();
}

}  // namespace kq::host
