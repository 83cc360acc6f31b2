// IReportManager: the host's wage report and annual-bonus report.
#include "host/host_services.h"
#include "host/report_service.h"

namespace kq::host {
namespace {

// Both services are made together with the manager, and every call hands out the same two, so
// whatever a service keeps between calls is shared by all callers of this manager.
class ReportManager : public RefCounted<IReportManager> {
 public:
  ReportManager()
      : wage_(MakeRef<ReportService>(ReturnKind::Wage)), bonus_(MakeRef<ReportService>(ReturnKind::Bonus)) {}
  Ref<IReportService> WageReport() override { return wage_; }
  Ref<IReportService> BonusReport() override { return bonus_; }

 private:
  Ref<ReportService> wage_;
  Ref<ReportService> bonus_;
};

}  // namespace

IUnknown* CreateReportManager() { return MakeRef<ReportManager>().Detach(); }

}  // namespace kq::host
