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
// The latest version of every month and category, after settling the sends
// that died (app/send_settling.h).
SettleResult ListDeclarations(ModuleSession& session);
// Settles the sends that died, then sends the month's declarations that can
// be declared and hold data, or the ones named by their serials (WYSBH), in
// that order, one at a time under the send journal (app/send_journal.h).
// The settlements of their months must pass the filing rules unless force.
// A declaration another process is sending is refused; the count of what
// was sent is what the sends answered.
SettleResult SendDeclarations(ModuleSession& session, const std::string& month,
                              const std::vector<std::string>& serials, bool force = false);

}  // namespace kq::app
