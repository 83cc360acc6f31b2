// How the host's own services reach the other host services: through the
// service factory that the host published, as a module does.
#pragma once

#include <string>

#include "kq/host/global_access.h"

namespace kq::host {

// The running IGlobalAccess, created and registered when none runs yet.
// Raises kq::Error when the host is not started.
Ref<IGlobalAccess> HostGlobalAccess();
// Its database; raises kq::Error when there is none.
Ref<IDBMechanism> HostDB();
// KJYWRID of the current agent.
int32_t CurrentAgentId();

// The running service of interface I, created and registered when none runs
// yet; null when the host is not started or has no such service.
template <class I>
Ref<I> HostService();

Ref<IUnknown> HostServiceById(const Guid& iid);

template <class I>
Ref<I> HostService() {
  return QueryRef<I>(HostServiceById(I::IID));
}

}  // namespace kq::host
