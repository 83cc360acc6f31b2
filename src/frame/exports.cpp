// The module's five exported entry points (filled in with the frame).
#include "kq/module_exports.h"

#define KQ_EXPORT extern "C" __attribute__((visibility("default")))

KQ_EXPORT void SetAppHandle_50F165E61988(uint32_t) {}
KQ_EXPORT void SetServiceFactory_50F165E61988(void*) {}
KQ_EXPORT void ServicesInit_50F165E61988(const std::string&) {}
KQ_EXPORT const kq::ServiceClass* GetServiceClass_50F165E61988(const std::string&, std::string& errMsg) {
  errMsg.clear();
  return nullptr;
}
KQ_EXPORT void ServicesFinal_50F165E61988() {}
