// What the host's dictionary, register and report services use of the
// running host: its database, current agent and settings.
#pragma once

#include "kq/host/agent.h"
#include "kq/host/database.h"
#include "kq/host/environment.h"

namespace kq::host {

// The host's service classes are made by the registry without context, so
// these reach the running host (RunningHost::Current). Each raises kq::Error
// when no host runs (or its database did not open).
Ref<IDBMechanism> HostDB();
int32_t CurrentAgentId();  // KJYWRID of the current agent
Ref<ISysConfig> HostSettings();

}  // namespace kq::host
