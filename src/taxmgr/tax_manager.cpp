#include "src/taxmgr/tax_manager.h"

#include "src/frame/service_class.h"
#include "src/frame/services.h"

namespace kq {

TJWRYNDSBTaxManager::TJWRYNDSBTaxManager()
    : BusinessObjectImpl(TJWRYNDSBTaxManager::ClassProps()), lastError_(NewErrorInfo()) {}

const PropList& TJWRYNDSBTaxManager::ClassProps() {
  static const PropList list = BuildProps<TJWRYNDSBTaxManager>(&TBusinessObject::ClassProps(), [](auto&) {});
  return list;
}

const ServiceClass kJWRYNDSBTaxManagerClass = {TJWRYNDSBTaxManager::kClassName,
                                               &CreateServiceInstance<TJWRYNDSBTaxManager, IJWRYNDSBTaxManager>};

void RegisterTaxManagerService() { RegisterServiceProcs<IJWRYNDSBTaxManager, kJWRYNDSBTaxManagerClass>(); }

}  // namespace kq
