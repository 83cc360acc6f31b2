// The pay actions on the module's payment manager, for kqhost pay and the
// demo: the batches the bureau says are owed, their payment, and the
// payment register. Each prints its own failures through the session and
// hands back its exit status with the JSON and text of its result.
#pragma once

#include <string>

#include "app/settlement.h"

namespace kq::app {

// The owed batches of the income months from..to (empty: the current tax
// month), each with its levy items ("items").
SettleResult OwedBatches(ModuleSession& session, const std::string& from, const std::string& to);
// Fetches the owed batches of the months and pays them; exit 1 when the
// payment failed or a batch's deduction was refused.
SettleResult PayBatches(ModuleSession& session, const std::string& from, const std::string& to);
// The payment register: the stored batches of the months (empty: no bound)
// whose declaration has deduction flag status (negative: any).
SettleResult ListPayments(ModuleSession& session, const std::string& from, const std::string& to, int status);

}  // namespace kq::app
