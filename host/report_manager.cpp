// Placeholder until the service is built.
#include "host/host_services.h"

namespace kq::host {

IUnknown* CreateReportManager() { return nullptr; }

}  // namespace kq::host
