#include "host/host_access.h"

#include "host/host_runtime.h"
#include "kq/errors.h"

namespace kq::host {
namespace {

HostParts& RunningParts() {
  HostParts* parts = Parts();
  if (!parts) throw Error("主机未启动。");
  return *parts;
}

}  // namespace

Ref<IDBMechanism> HostDB() {
  HostParts& parts = RunningParts();
  if (!parts.db) throw Error("主机数据库未打开：" + parts.dbError);
  return Ref<IDBMechanism>(parts.db.get());
}

int32_t CurrentAgentId() { return RunningParts().agent->KJYWRID(); }

Ref<ISysConfig> HostSettings() { return Ref<ISysConfig>(RunningParts().sysConfig.get()); }

}  // namespace kq::host
