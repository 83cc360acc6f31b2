// IGlobalAccess: the getters of the running host's global services. Each
// answers null when the host is not started (or, for the database, when it
// did not open).
#include "host/host_runtime.h"
#include "host/host_services.h"
#include "kq/host/global_access.h"

namespace kq::host {
namespace {

template <class I, class T>
Ref<I> PartOf(Ref<T> HostParts::*member) {
  HostParts* parts = Parts();
  return parts ? Ref<I>((parts->*member).get()) : Ref<I>();
}

class GlobalAccess : public RefCounted<IGlobalAccess> {
 public:
  GlobalAccess() = default;
  Ref<IDBMechanism> DBMechanism() override { return PartOf<IDBMechanism>(&HostParts::db); }
  Ref<IExcelService> ExcelService() override { return PartOf<IExcelService>(&HostParts::excel); }
  Ref<IBaseFuncs> BaseFuncs() override { return PartOf<IBaseFuncs>(&HostParts::baseFuncs); }
  Ref<IUIService> UIService() override { return PartOf<IUIService>(&HostParts::ui); }
  Ref<IKjywrInfo> KjywrInfo() override { return PartOf<IKjywrInfo>(&HostParts::agent); }
  Ref<IAppEnvironment> AppEnvironment() override { return PartOf<IAppEnvironment>(&HostParts::environment); }
  Ref<ISysConfig> SysConfig() override { return PartOf<ISysConfig>(&HostParts::sysConfig); }
  Ref<IPeriodVars> PeriodVars() override { return PartOf<IPeriodVars>(&HostParts::period); }
  Ref<INetService> NetService() override { return PartOf<INetService>(&HostParts::net); }
  Ref<ICAManager> CAManager() override { return PartOf<ICAManager>(&HostParts::caManager); }
  Ref<IDeclareEnv> DeclareEnv() override { return PartOf<IDeclareEnv>(&HostParts::declareEnv); }
};

}  // namespace

IUnknown* CreateGlobalAccess() {
  if (!Parts()) return nullptr;
  return static_cast<IGlobalAccess*>(MakeRef<GlobalAccess>().Detach());
}

}  // namespace kq::host
