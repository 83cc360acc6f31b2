// TJWRYNDSBTaxPayManager: the payment manager.
#pragma once

#include "kq/base/business_object.h"
#include "kq/host/service_factory.h"
#include "kq/managers.h"

namespace kq {

class TJWRYNDSBTaxPayManager : public BusinessObjectImpl<IJWRYNDSBTaxPayManager> {
 public:
  static constexpr const char* kClassName = "TJWRYNDSBTaxPayManager";

  TJWRYNDSBTaxPayManager();
  static const PropList& ClassProps();

  std::string ClassName() const override { return kClassName; }
  Ref<IErrorInfo> LastError() override { return lastError_; }

 private:
  Ref<IErrorInfo> lastError_;
};

// What the host's registry holds for this service.
extern const ServiceClass kJWRYNDSBTaxPayManagerClass;

// Adds this service's registration procedures to the module's lists; called
// once when the module loads.
void RegisterTaxPayManagerService();

}  // namespace kq
