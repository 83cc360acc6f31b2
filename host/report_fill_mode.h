// IReportFillModeManager: the report fill mode of the host. Empty unless
// set; a non-empty mode makes the module compute the whole month's tax
// without apportioning it.
#pragma once

#include <string>

namespace kq::host {

// The mode every instance answers from now on (tests and settings).
void SetReportFillMode(const std::string& mode);

}  // namespace kq::host
