// kqhost status: the year at a glance for the current month, read from the
// module's managers and the stored payments.
#pragma once

#include "app/settlement.h"

namespace kq::app {

// Taxpayers, candidates left, the month's settlements (passing / failing
// the filing rules), its declarations by status, and the tax payable on its
// settlements, paid and still owed (paid is 0 while no payment is stored).
SettleResult YearStatus(ModuleSession& session);

}  // namespace kq::app
