#include "src/declare/declare_manager.h"

#include "src/frame/service_class.h"
#include "src/frame/services.h"

namespace kq {

TJWRYNDSBDeclareManager::TJWRYNDSBDeclareManager()
    : BusinessObjectImpl(TJWRYNDSBDeclareManager::ClassProps()), lastError_(NewErrorInfo()) {}

const PropList& TJWRYNDSBDeclareManager::ClassProps() {
  static const PropList list = BuildProps<TJWRYNDSBDeclareManager>(&TBusinessObject::ClassProps(), [](auto&) {});
  return list;
}

const ServiceClass kJWRYNDSBDeclareManagerClass = {
    TJWRYNDSBDeclareManager::kClassName, &CreateServiceInstance<TJWRYNDSBDeclareManager, IJWRYNDSBDeclareManager>};

void RegisterDeclareManagerService() { RegisterServiceProcs<IJWRYNDSBDeclareManager, kJWRYNDSBDeclareManagerClass>(); }

}  // namespace kq
