// IErrorInfo: a code and a message; created by the host routine NewErrorInfo.
#pragma once

#include <string>

#include "kq/com.h"

namespace kq {

// Error codes shared by every manager.
constexpr int32_t kErrBusiness = 1;          // business-rule message, missing selection
constexpr int32_t kErrReportFile = 2;        // normal end; the message is a report file path
constexpr int32_t kErrCaught = 1000001;      // a caught error: "[Class.Operation]" + text
constexpr int32_t kErrDatabase = 1000002;    // a failed database statement
inline constexpr const char* kMsgDatabase = "执行数据库操作失败，请联系服务商。";

struct IErrorInfo : IUnknown {
  using Base = IUnknown;
  static constexpr Guid IID = {0x6A3B1C52, 0x0E4D, 0x4C21, {0x9B, 0x51, 0x2F, 0x0A, 0x61, 0x7C, 0x3D, 0x11}};

  virtual int32_t GetErrorCode() = 0;                                  // 3
  virtual std::string GetErrorMessage() = 0;                           // 4
  virtual void SetCode(int32_t code) = 0;                              // 5
  virtual void SetMessage(const std::string& message) = 0;             // 6
  virtual bool HasError() = 0;                                         // 7
  virtual void Assign(IErrorInfo* other) = 0;                          // 8
  virtual void ClearError() = 0;                                       // 9
  virtual void SetError(int32_t code, const std::string& message) = 0; // 10
  // 11 SetErrorFmt: the module formats with kq::Format and calls SetError.
};

// The shared host routine "NewErrorInfo": fills *out with a new error info
// holding one reference for the caller.
using NewErrorInfoProc = void (*)(IErrorInfo** out);

}  // namespace kq
