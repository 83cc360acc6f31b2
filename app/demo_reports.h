// The demo's reports: the five prints of the month's first settlement and of
// the list as PDF files, the settlement list and the settlement as
// workbooks, and the payment lists when the month has payments, all in one
// folder of the demo's.
#pragma once

#include <filesystem>
#include <sstream>

#include <nlohmann/json.hpp>

#include "app/module_session.h"

namespace kq::app {

// false with the failure printed.
bool WriteDemoReports(ModuleSession& session, const std::filesystem::path& folder, nlohmann::json& json,
                      std::ostringstream& text);

}  // namespace kq::app
