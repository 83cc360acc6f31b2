// The host's journal of payments: each batch of a payment request ("6044")
// holds an entry "paying/<WYSBH>.pay" in the working folder from before
// the request is sent until its deduction feedback is stored, with the
// batch as it was sent (its values and levy items as text). A payment that
// died, timed out or got no feedback leaves its entries; the next kqhost pay
// send pays those batches again in its own request. The bureau deducts a
// voucher once and answers a voucher it deducted before with that first
// deduction, so the register gets the deduction and nothing is paid twice.
#pragma once

#include <string>

#include "app/send_journal.h"
#include "kq/base/status.h"
#include "kq/host/tax_pay_service.h"

namespace kq::app {

// The journal of payments of the working folder.
inline SendJournal PaymentJournal(const std::string& workDir) { return SendJournal(workDir, "paying", ".pay"); }

// The batch and its levy items as an entry's text.
std::string BatchEntryText(ITaxPayG3PCItem* batch);
// A new batch of items from an entry's text; an error for a text that is
// not one.
[[nodiscard]] Status AddBatchFromEntry(const std::string& text, ITaxPayG3PCItems* items);

}  // namespace kq::app
