// The demo's feedback and amendment: the bureau's feedback of the month
// fetched and applied; one person's month corrected by an amendment, the
// amendment declared and its feedback fetched.
#pragma once

#include <sstream>

#include <nlohmann/json.hpp>

#include "app/module_session.h"

namespace kq::app {

// The month's feedback fetched and applied, each declaration's status
// printed; false with the failure printed.
bool DemoFeedback(ModuleSession& session, nlohmann::json& json, std::ostringstream& text);

// The month's annual declaration amended, one person's month corrected, the
// amendment sent and its feedback fetched; false with the failure printed.
bool AmendMonth(ModuleSession& session, nlohmann::json& json, std::ostringstream& text);

}  // namespace kq::app
