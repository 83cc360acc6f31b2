// The module's three services as the host sees them. Each interface starts
// with the sixteen business-object operations, then LastError; the
// operations of each service follow LastError in their own headers' order.
#pragma once

#include "kq/business_object.h"
#include "kq/error_info.h"

namespace kq {

// Settlement data manager, service name "JWRYNDSBTaxMgr".
struct IJWRYNDSBTaxManager : IBusinessObject {
  using Base = IBusinessObject;
  static constexpr Guid IID = {0x820A925B, 0x3AAE, 0x4FAB, {0x81, 0x2A, 0xEE, 0xD4, 0xA8, 0x55, 0x57, 0x38}};
  virtual Ref<IErrorInfo> LastError() = 0;
};

// Declaration manager.
struct IJWRYNDSBDeclareManager : IBusinessObject {
  using Base = IBusinessObject;
  static constexpr Guid IID = {0xFC918F78, 0x7B69, 0x4E2F, {0xB8, 0x2F, 0x77, 0x52, 0x40, 0x41, 0xBA, 0x28}};
  virtual Ref<IErrorInfo> LastError() = 0;
};

// Payment manager.
struct IJWRYNDSBTaxPayManager : IBusinessObject {
  using Base = IBusinessObject;
  static constexpr Guid IID = {0xA941A769, 0xD29B, 0x407E, {0x8D, 0xA9, 0x80, 0x90, 0xB7, 0xB9, 0x76, 0x71}};
  virtual Ref<IErrorInfo> LastError() = 0;
};

}  // namespace kq
