// The module's five exported entry points, and what happens when the module
// is loaded and unloaded.
#include "kq/module_exports.h"
#include "src/declare/declare_manager.h"
#include "src/module/module_entry.h"
#include "src/payment/tax_pay_manager.h"
#include "src/taxmgr/tax_manager.h"

#define KQ_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

// Load: find the host's entry table, then let the three services fill the
// init and final lists in their fixed order. Everything the unload touches is
// created here, so it is still alive when the destructor runs.
struct ModuleLifetime {
  ModuleLifetime() {
    kq::ModuleLoad();
    kq::RegisterTaxManagerService();
    kq::RegisterDeclareManagerService();
    kq::RegisterTaxPayManagerService();
  }
  ~ModuleLifetime() { kq::ModuleUnload(); }
};
const ModuleLifetime g_moduleLifetime;

}  // namespace

KQ_EXPORT void SetAppHandle_50F165E61988(uint32_t handle) { kq::ModuleSetAppHandle(handle); }

// The factory is reached through the entry table only.
KQ_EXPORT void SetServiceFactory_50F165E61988(void*) {}

KQ_EXPORT void ServicesInit_50F165E61988(const std::string& params) { kq::ModuleServicesInit(params); }

KQ_EXPORT const kq::ServiceClass* GetServiceClass_50F165E61988(const std::string& name, std::string& errMsg) {
  return kq::ModuleGetServiceClass(name, errMsg);
}

KQ_EXPORT void ServicesFinal_50F165E61988() { kq::ModuleServicesFinal(); }
