// TJWRYNDSBTaxManager: the settlement data manager (service "JWRYNDSBTaxMgr").
#pragma once

#include "kq/host/service_factory.h"
#include "kq/managers.h"
#include "src/frame/business_object.h"

namespace kq {

class TJWRYNDSBTaxManager : public BusinessObjectImpl<IJWRYNDSBTaxManager> {
 public:
  static constexpr const char* kClassName = "TJWRYNDSBTaxManager";

  TJWRYNDSBTaxManager();
  static const PropList& ClassProps();

  std::string ClassName() const override { return kClassName; }
  Ref<IErrorInfo> LastError() override { return lastError_; }

 private:
  Ref<IErrorInfo> lastError_;
};

// What the host's registry holds for this service.
extern const ServiceClass kJWRYNDSBTaxManagerClass;

// Adds this service's registration procedures to the module's lists; called
// once when the module loads.
void RegisterTaxManagerService();

}  // namespace kq
