// The demo's second half: the bureau's feedback fetched, one person's month
// corrected by an amendment, the amendment declared and its feedback
// fetched.
#pragma once

#include <sstream>

#include <nlohmann/json.hpp>

#include "app/module_session.h"

namespace kq::app {

// False with the failure printed.
bool FeedbackAndAmend(ModuleSession& session, nlohmann::json& json, std::ostringstream& text);

}  // namespace kq::app
