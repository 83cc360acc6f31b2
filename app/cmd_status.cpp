// kqhost status: the year at a glance for the current month (the figures
// are in app/year_status.cpp).
#include "app/commands.h"
#include "app/module_session.h"
#include "app/year_status.h"

namespace kq::app {

// The command has no options of its own, so nothing needs to be kept for the action but the global
// options.
CommandSetup AddStatusCommand(CLI::App& root, const GlobalOptions& global) {
  CLI::App* sub = root.add_subcommand(
      "status", "the year at a glance: taxpayers, candidates, settlements, declarations, tax payable, paid, owed");
  sub->footer(
      "For the current month (--month): the agent's taxpayers, the candidates still\n"
      "without an annual settlement, the month's settlements and how many pass the\n"
      "filing rules on every row, its declarations by status, and the tax still to\n"
      "pay on its settlements (YBTSE), what the payment tables hold as paid, and\n"
      "what is still owed.");
  // global is captured by reference and read only when the action runs, after the parse; it must
  // live until then.
  return {sub, [&global]() {
            ModuleSession session(global, "status", DatabaseUse::Existing);
            // A failed start ends the run with its own status, before any figure is worked out.
            if (int status = session.Start(); status != kExitOk) return status;
            const SettleResult r = YearStatus(session);
            PrintResult(global, r);
            return r.status;
          }};
}

}  // namespace kq::app
