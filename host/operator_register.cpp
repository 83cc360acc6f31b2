// ICZYManager: the operator working at the host. The name is the host
// setting "OperatorName".
#include "host/host_access.h"
#include "host/host_services.h"
#include "kq/host/taxpayer.h"

namespace kq::host {
namespace {

class CZYManager : public RefCounted<ICZYManager> {
 public:
  CZYManager() = default;
  std::string CurrentOperatorName() override {
    return HostSettings()->Setting("OperatorName", "管理员");
  }
};

}  // namespace

IUnknown* CreateCZYManager() { return MakeRef<CZYManager>().Detach(); }

}  // namespace kq::host
