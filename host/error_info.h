// The host's error information: a code and a message.
#pragma once

#include <string>

#include "kq/error_info.h"

namespace kq::host {

class ErrorInfo : public RefCounted<IErrorInfo> {
 public:
  ErrorInfo() = default;
  int32_t GetErrorCode() override { return code_; }
  std::string GetErrorMessage() override { return message_; }
  void SetCode(int32_t code) override { code_ = code; }
  void SetMessage(const std::string& message) override { message_ = message; }
  bool HasError() override { return code_ != 0; }
  void Assign(IErrorInfo* other) override;
  void ClearError() override;
  void SetError(int32_t code, const std::string& message) override;

 private:
  int32_t code_ = 0;
  std::string message_;
};

// The shared routine "NewErrorInfo" (kq::NewErrorInfoProc).
void NewErrorInfo(IErrorInfo** out);

}  // namespace kq::host
