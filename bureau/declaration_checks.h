// The checks of a received declaration on what was read from its files.
// Each answers its outcome under its name; the first failed one is the
// reason the feedback gives for a refusal. Sums of amounts are checked: one
// past the range of an amount raises kq::RangeError.
#pragma once

#include <string>

#include "bureau/received_declaration.h"
#include "bureau/taxml_reader.h"

namespace kq::bureau {

// The head fields of the request, as the network service sent them.
struct RequestHead {
  std::string serial, fileName, params;
};

inline constexpr const char* kCheckEnvelope = "envelope";
inline constexpr const char* kCheckArchive = "archive";
inline constexpr const char* kCheckRequest = "request";
inline constexpr const char* kCheckSender = "sender";
inline constexpr const char* kCheckPassword = "password";
inline constexpr const char* kCheckTotals = "totals";
inline constexpr const char* kCheckRowCount = "kjrs";
inline constexpr const char* kCheckCertificate = "certificate";
inline constexpr const char* kCheckRows = "rows";

// The request's serial is the envelope's and its document's; the file name
// is the serial's ".zip"; the parameters name the same category and type.
CheckOutcome CheckRequest(const RequestHead& head, const Envelope& envelope);
// The sender named in the envelope (and in the serial) is the agent the
// withholding report and every certificate entry name.
CheckOutcome CheckSender(const RequestHead& head, const Envelope& envelope, const WithholdingReport& report,
                         const Certificate& certificate);
// The envelope's password is the bureau's.
CheckOutcome CheckPassword(const Envelope& envelope, const std::string& password);
// Every total of the withholding report is the sum of its rows.
CheckOutcome CheckTotals(const WithholdingReport& report);
// kjrs is the number of rows.
CheckOutcome CheckRowCount(const WithholdingReport& report);
// Every row's tax is the rate table's (row_tax_check.h).
CheckOutcome CheckRows(const WithholdingReport& report);
// The certificate's entries add up, per taxable item, to the report's rows
// and cover the report's period.
CheckOutcome CheckCertificate(const WithholdingReport& report, const Certificate& certificate);

// "name=value;" pairs as the host's parameter list writes them.
std::string ParamOf(const std::string& params, const std::string& name);

}  // namespace kq::bureau
