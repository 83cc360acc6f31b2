/*
 * Looks up the running host at each call and turns a missing one into an error, so callers need no
 * null check.
 */
#include "host/host_access.h"

#include "host/host.h"
#include "kq/errors.h"

namespace kq::host {
namespace {

const HostServices& RunningServices() {
  RunningHost* host = RunningHost::Current();
  if (!host) throw Error("主机未启动。");
  return host->services();
}

}  // namespace

Ref<IDBMechanism> HostDB() {
  const HostServices& parts = RunningServices();
  // The message carries dbError, the reason kept when opening failed.
  if (!parts.db) throw Error("主机数据库未打开：" + parts.dbError);
  return Ref<IDBMechanism>(parts.db.get());
}

int32_t CurrentAgentId() { return RunningServices().agent->KJYWRID(); }

Ref<ISysConfig> HostSettings() { return Ref<ISysConfig>(RunningServices().sysConfig.get()); }

}  // namespace kq::host
