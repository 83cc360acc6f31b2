// IGlobalAccess: the getters of the running host's global services. Each
// answers null when the host is not started (or, for the database, when it
// did not open).
#include "host/host.h"
#include "host/host_services.h"
#include "kq/host/global_access.h"

namespace kq::host {
namespace {

// Takes a pointer to a HostServices member and gives that service as its interface. The running
// host is looked up at each call, so a service the owner has replaced is found the next time. The
// Ref made from the raw pointer holds its own reference; a null member, such as an unopened db,
// comes out as a null Ref.
template <class I, class T>
Ref<I> PartOf(Ref<T> HostServices::*member) {
  RunningHost* host = RunningHost::Current();
  return host ? Ref<I>((host->services().*member).get()) : Ref<I>();
}

// Holds no state, so an instance that outlives the host answers null instead of reaching ended
// services.
class GlobalAccess : public RefCounted<IGlobalAccess> {
 public:
  GlobalAccess() = default;
  Ref<IDBMechanism> DBMechanism() override { return PartOf<IDBMechanism>(&HostServices::db); }
  Ref<IExcelService> ExcelService() override { return PartOf<IExcelService>(&HostServices::excel); }
  Ref<IBaseFuncs> BaseFuncs() override { return PartOf<IBaseFuncs>(&HostServices::baseFuncs); }
  Ref<IUIService> UIService() override { return PartOf<IUIService>(&HostServices::ui); }
  Ref<IKjywrInfo> KjywrInfo() override { return PartOf<IKjywrInfo>(&HostServices::agent); }
  Ref<IAppEnvironment> AppEnvironment() override { return PartOf<IAppEnvironment>(&HostServices::environment); }
  Ref<ISysConfig> SysConfig() override { return PartOf<ISysConfig>(&HostServices::sysConfig); }
  Ref<IPeriodVars> PeriodVars() override { return PartOf<IPeriodVars>(&HostServices::period); }
  Ref<INetService> NetService() override { return PartOf<INetService>(&HostServices::net); }
  Ref<ICAManager> CAManager() override { return PartOf<ICAManager>(&HostServices::caManager); }
  Ref<IDeclareEnv> DeclareEnv() override { return PartOf<IDeclareEnv>(&HostServices::declareEnv); }
};

}  // namespace

// Detach passes the single reference to the caller, and without a running host nothing is made.
IUnknown* CreateGlobalAccess() {
  if (!RunningHost::Current()) return nullptr;
  return static_cast<IGlobalAccess*>(MakeRef<GlobalAccess>().Detach());
}

}  // namespace kq::host
