#include "host/host_access.h"

#include "kq/errors.h"
#include "kq/host/service_factory.h"
#include "platform/window_class.h"

namespace kq::host {
namespace {

Ref<IServiceFactory> Factory() {
  auto* table = static_cast<const HostEntryTable*>(platform::FindWindowClass(kHostWindowClass));
  if (!table || !table->GetServiceFactory) return {};
  IServiceFactory* factory = nullptr;
  table->GetServiceFactory(&factory);
  return Ref<IServiceFactory>::Adopt(factory);
}

}  // namespace

Ref<IUnknown> HostServiceById(const Guid& iid) {
  Ref<IServiceFactory> factory = Factory();
  if (!factory) return {};
  if (Ref<IUnknown> running = factory->FindService(iid)) return running;
  void* out = nullptr;
  if (!factory->CreateService(GuidToString(iid), iid, &out) || !out) return {};
  // `out` holds a reference to the interface iid, whose first slots are IUnknown's.
  Ref<IUnknown> service = Ref<IUnknown>::Adopt(static_cast<IUnknown*>(out));
  factory->RegisterService(iid, service.get());
  return service;
}

Ref<IGlobalAccess> HostGlobalAccess() {
  Ref<IGlobalAccess> ga = HostService<IGlobalAccess>();
  if (!ga) throw Error("主机未启动，无法访问全局服务。");
  return ga;
}

Ref<IDBMechanism> HostDB() {
  Ref<IDBMechanism> db = HostGlobalAccess()->DBMechanism();
  if (!db) throw Error("主机未提供数据库服务。");
  return db;
}

int32_t CurrentAgentId() {
  Ref<IKjywrInfo> agent = HostGlobalAccess()->KjywrInfo();
  if (!agent) throw Error("主机未提供当前扣缴义务人。");
  return agent->KJYWRID();
}

}  // namespace kq::host
