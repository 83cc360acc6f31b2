// The bureau's answers to the payment codes: "6043" (the owed tax of the
// named declarations, one `yzxxGridlb` per levy item, with the voucher it
// issued) and "6044" (the payment request "kkqq.xml": each voucher checked,
// deducted once, and the deduction feedback answered; a voucher paid again
// is answered with its first deduction). Both reply with
// "SB_HEAD.xml" and a data file, unless a set form says otherwise.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "bureau/declaration_receipt.h"
#include "bureau/feedback_state.h"
#include "bureau/payment_ledger.h"

namespace kq::bureau {

struct PaymentReply {
  int32_t result = 0;
  std::string message;
  std::vector<Attachment> files;
};

// The tax office that collects and the treasury that receives, as the
// bureau's files name them.
inline constexpr const char* kCollectingOffice = "11101080000";
inline constexpr const char* kTreasury = "1110108000";

// The reply head file.
Attachment ReplyHead(const std::string& code, const std::string& message);

// serialField: the declaration serials joined by ",".
PaymentReply AnswerOwedTax(PaymentLedger& ledger, const std::string& serialField,
                           const std::optional<PaymentAnswer>& form);
// Each deduction's outcome (made or failed) is also entered in feedback, so
// the declaration's next feedback reports it in its kkfkbody.
PaymentReply AnswerPayment(PaymentLedger& ledger, FeedbackState& feedback, const std::vector<Attachment>& attachments,
                           const std::optional<PaymentAnswer>& form);

// The fraction of ten-thousandths as decimal text ("0.03"), and the same
// value in percent ("3.00").
std::string FractionText(int64_t value);
std::string PercentText(int64_t value);

}  // namespace kq::bureau
