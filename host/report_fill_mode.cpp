/*
 * Keeps one mode text for the whole process, so a change through SetReportFillMode also shows in
 * managers made before it.
 */
#include "host/report_fill_mode.h"

#include "host/host_services.h"
#include "kq/host/code_dict.h"

namespace kq::host {
namespace {

std::string& FillMode() {
  // Made on first use, whatever the order of static initialisation.
  static std::string mode;
  return mode;
}

class ReportFillModeManager : public RefCounted<IReportFillModeManager> {
 public:
  ReportFillModeManager() = default;
  std::string GetFillMode() override { return FillMode(); }
};

}  // namespace

void SetReportFillMode(const std::string& mode) { FillMode() = mode; }

IUnknown* CreateReportFillModeManager() { return MakeRef<ReportFillModeManager>().Detach(); }

}  // namespace kq::host
