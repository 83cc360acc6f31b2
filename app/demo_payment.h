// The demo's payment: the tax still owed on the month's accepted
// declarations fetched from the bureau, paid, the feedback that reports the
// deduction fetched, and the declaration shown with its deduction.
#pragma once

#include <sstream>

#include <nlohmann/json.hpp>

#include "app/module_session.h"

namespace kq::app {

// False with the failure printed.
bool PayMonth(ModuleSession& session, nlohmann::json& json, std::ostringstream& text);

}  // namespace kq::app
