// The bureau's control interface over HTTP, for kqhost and the tests:
//   PUT /bureau/answers/CODE  {"result": N, "message": TEXT, "silent": BOOL}
//       sets the next answer to that business code (a result is a 32-bit
//       code) and answers {"replaced": ANSWER or null};
//   GET /bureau/answers       the answers pending: [{"businessCode", "result",
//       "message", "silent"}];
//   DELETE /bureau/answers/CODE  clears the code's pending answer and
//       answers {"cleared": ANSWER or null};
//   GET /bureau/services      the business codes the bureau serves;
//   GET /bureau/declarations  lists what the bureau holds, each with WYSBH,
//       SDYF, BBLB, SBLX, taxpayers, rows, tax (the rows' ybtse, still to
//       pay), ynse (their tax payable), accepted, checks (name, ok, message),
//       sender and received;
//   PUT /bureau/payment-answers/CODE  {"form": TEXT, "returnCode": TEXT,
//       "message": TEXT} sets the next reply form of "6043" or "6044";
//   GET /bureau/deductions  the deductions made: yzpzxh, dzsphm, WYSBH, amount.
// The client side answers false with the reason when the bureau cannot be
// reached or answers something else.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "bureau/bureau_store.h"
#include "bureau/payment_ledger.h"

namespace kq::bureau {

inline constexpr const char* kAnswersPath = "/bureau/answers/";
inline constexpr const char* kDeclarationsPath = "/bureau/declarations";
inline constexpr const char* kPendingAnswersPath = "/bureau/answers";
inline constexpr const char* kServicesPath = "/bureau/services";
inline constexpr const char* kPaymentAnswersPath = "/bureau/payment-answers/";
inline constexpr const char* kDeductionsPath = "/bureau/deductions";

struct PendingAnswer {
  std::string businessCode;
  NextAnswer answer;
};

// The list as JSON text, and back.
std::string DeclarationsToJson(const std::vector<HeldDeclaration>& list);
[[nodiscard]] bool DeclarationsFromJson(const std::string& text, std::vector<HeldDeclaration>& out, std::string* error);
std::string AnswerToJson(const NextAnswer& answer);
[[nodiscard]] bool AnswerFromJson(const std::string& text, NextAnswer& out, std::string* error);
// An answer, or null for none.
std::string OptionalAnswerToJson(const char* key, const std::optional<NextAnswer>& answer);
std::string PendingAnswersToJson(const std::vector<PendingAnswer>& list);

[[nodiscard]] bool SetNextAnswer(const std::string& bureauUrl, const std::string& businessCode, const NextAnswer& answer,
                                 std::string* error);
// Also the answer it replaced (none when none was pending).
[[nodiscard]] bool SetNextAnswer(const std::string& bureauUrl, const std::string& businessCode, const NextAnswer& answer,
                                 std::optional<NextAnswer>* replaced, std::string* error);
[[nodiscard]] bool FetchNextAnswers(const std::string& bureauUrl, std::vector<PendingAnswer>& out, std::string* error);
// Clears the code's pending answer: *cleared is the one cleared, if any.
[[nodiscard]] bool ClearNextAnswer(const std::string& bureauUrl, const std::string& businessCode,
                                   std::optional<NextAnswer>* cleared, std::string* error);
[[nodiscard]] bool FetchServices(const std::string& bureauUrl, std::vector<std::string>& out, std::string* error);
// The list as the bureau sent it (JSON text) and parsed.
[[nodiscard]] bool FetchDeclarations(const std::string& bureauUrl, std::vector<HeldDeclaration>& out,
                                     std::string* json, std::string* error);

// The reply forms a payment code can be set to.
bool IsPaymentForm(const std::string& form);
std::string PaymentAnswerToJson(const PaymentAnswer& answer);
[[nodiscard]] bool PaymentAnswerFromJson(const std::string& text, PaymentAnswer& out, std::string* error);
std::string DeductionsToJson(const std::vector<VoucherDeduction>& list);
[[nodiscard]] bool SetPaymentAnswer(const std::string& bureauUrl, const std::string& businessCode,
                                    const PaymentAnswer& answer, std::string* error);
[[nodiscard]] bool FetchDeductions(const std::string& bureauUrl, std::vector<VoucherDeduction>& out, std::string* error);

}  // namespace kq::bureau
