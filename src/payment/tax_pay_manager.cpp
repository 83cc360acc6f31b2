#include "src/payment/tax_pay_manager.h"

#include "src/frame/service_class.h"
#include "src/frame/services.h"

namespace kq {

TJWRYNDSBTaxPayManager::TJWRYNDSBTaxPayManager()
    : BusinessObjectImpl(TJWRYNDSBTaxPayManager::ClassProps()), lastError_(NewErrorInfo()) {}

const PropList& TJWRYNDSBTaxPayManager::ClassProps() {
  static const PropList list = BuildProps<TJWRYNDSBTaxPayManager>(&TBusinessObject::ClassProps(), [](auto&) {});
  return list;
}

const ServiceClass kJWRYNDSBTaxPayManagerClass = {
    TJWRYNDSBTaxPayManager::kClassName, &CreateServiceInstance<TJWRYNDSBTaxPayManager, IJWRYNDSBTaxPayManager>};

void RegisterTaxPayManagerService() { RegisterServiceProcs<IJWRYNDSBTaxPayManager, kJWRYNDSBTaxPayManagerClass>(); }

}  // namespace kq
