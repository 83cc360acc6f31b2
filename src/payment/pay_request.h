// The payment request ("6044") and the deduction feedback that comes back
// with its reply.
#pragma once

#include <string>

#include "kq/base/status.h"
#include "kq/host/tax_pay_service.h"
#include "kq/progress_view.h"

namespace kq::pay {

// What the bureau's reply to a sent request held.
struct PayReply {
  // No reply file at all: the bureau was too busy to deduct now.
  bool busy = false;
  std::string busyText;
  // The head "SB_HEAD.xml" or the feedback file was missing.
  bool incomplete = false;
  std::string feedbackFile;
};

// The request text "kkqq.xml": the payer's registration serial, agreement
// number and tax office with every batch's voucher serial, each value XML
// escaped.
std::string KKQQText(ITaxPayG3Payer* payer, ITaxPayG3PCItems* items);
// Writes the request file into the exchange folder (replacing one of that
// name); 2006007 when there is no batch.
[[nodiscard]] Status BuildKKQQFile(ITaxPayG3Payer* payer, ITaxPayG3PCItems* items, std::string& fileName);
// Writes and sends the request. OK once the bureau took it (reply as it
// came); a failed send answers the network service's error.
[[nodiscard]] Status DoPayTax(ITaxPayG3Payer* payer, ITaxPayG3PCItems* items, IProgressView* progress,
                              PayReply& reply);
// Applies the feedback file to the batches and writes them (header, levy
// rows, declarations) in one transaction; lines are the per-batch result
// lines. Every entry is checked before any is applied: a feedback that
// fails (2006006, 2006005, an unknown voucher 2006012) changes nothing,
// neither the batches nor the tables.
[[nodiscard]] Status DealWithKKFK(ITaxPayG3PCItems* items, const std::string& feedbackFile, IProgressView* progress,
                                  std::string& lines);

}  // namespace kq::pay
