// The declare actions on the module's declaration manager, for kqhost
// declare and the demo. Each action prints its own failures through the
// session and hands back its exit status with the JSON and text of its
// result (printed by the caller).
#pragma once

#include <string>
#include <vector>

#include "app/settlement.h"

namespace kq::app {

// The declarations of both report categories of the month (empty: the
// current month) from its saved settlements.
SettleResult GenerateDeclarations(ModuleSession& session, const std::string& month);
// The latest version of every month and category.
SettleResult ListDeclarations(ModuleSession& session);
// Sends the month's declarations that can be declared and hold data, or the
// ones named by their serials (WYSBH), in that order.
SettleResult SendDeclarations(ModuleSession& session, const std::string& month,
                              const std::vector<std::string>& serials);

}  // namespace kq::app
