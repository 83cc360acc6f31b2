/*
 * Compares the parts of a received declaration with one another and answers each comparison as a
 * CheckOutcome whose message says what differed. The request head, envelope, withholding report
 * and certificate come in already read; the checks change none of them and share no state, so no
 * check needs another to have run. Within a check the first mismatch ends it. Identifiers, periods
 * and counts must match exactly, while amounts go through Agree, which allows a small difference.
 */
#include "bureau/declaration_checks.h"

#include <map>
#include <vector>

#include "kq/currency.h"

namespace kq::bureau {
namespace {

// Sums that agree to the cent: the module's totals come from floating-point
// SUM over stored amounts, which may differ from the exact sum in the last
// of the four decimals.
constexpr int64_t kTolerance = 50;

// The tolerance counts in units of the fourth decimal and to both sides: raw 1000000 and 1000050
// (100.0000 and 100.0050) agree, 1000000 and 1000051 do not.
bool Agree(int64_t a, int64_t b) {
  const Currency d = Currency::FromRaw(a) - Currency::FromRaw(b);
  return d.raw <= kTolerance && d.raw >= -kTolerance;
}

CheckOutcome Ok(const char* name, std::string message) { return {name, true, std::move(message)}; }
CheckOutcome Failed(const char* name, std::string message) { return {name, false, std::move(message)}; }

// Answers one part more than there are separators: "a;b;" gives "a", "b" and an empty part. An
// empty text still gives one part, so front() needs no test, but a further part does.
std::vector<std::string> Split(const std::string& text, char sep) {
  std::vector<std::string> parts;
  size_t start = 0;
  for (size_t pos; (pos = text.find(sep, start)) != std::string::npos; start = pos + 1)
    parts.push_back(text.substr(start, pos - start));
  parts.push_back(text.substr(start));
  return parts;
}

std::string Head(const WithholdingReport& report, const char* name) {
  auto it = report.head.find(name);
  return it == report.head.end() ? std::string() : it->second;
}

std::string Expand(const Envelope& envelope, const char* name) {
  auto it = envelope.expand.find(name);
  return it == envelope.expand.end() ? std::string() : it->second;
}

// Totals and the row element each adds up. hjJcfye is left out: it adds the
// expense deduction of every row, while a row of the item without expense
// deduction shows 0 as its jcfye.
struct TotalOfRows {
  // The key into the report's totals; row is the key into its rowSums, which must hold every row
  // name listed below, as CheckTotals uses at().
  const char* total;
  const char* row;
};
constexpr TotalOfRows kTotals[] = {
    {"hjSre", "sre"},           {"hjMssdje", "mssdje"},         {"hjYlbxje", "ylbxje"},
    {"hjYilbxje", "yilbxje"},   {"hjSybxje", "sybxje"},         {"hjZfgjjje", "zfgjjje"},
    {"hjCcyzje", "ccyzje"},     {"hjYxkcdfye", "yxkcdfye"},     {"hjSqkcxmqtje", "sqkcxmqtje"},
    {"hjSqkcxmjehj", "sqkcxmjehj"}, {"hjZykcdjze", "zykcdjze"}, {"hjYnssde", "ynssde"},
    {"hjYnse", "ynse"},         {"hjJmse", "jmse"},             {"hjYingkjse", "yingkjse"},
    {"hjYkjse", "ykjse"},       {"hjYbtse", "ybtse"},
};


}  // namespace

std::string ParamOf(const std::string& params, const std::string& name) {
  for (const std::string& pair : Split(params, ';')) {
    size_t eq = pair.find('=');
    // The length eq makes the whole name count: "BB=1" does not answer for "BBLB". The first pair
    // of that name wins, a part without '=' is passed over, and the value may itself hold '=':
    // "a=b=c" gives "b=c".
    if (eq != std::string::npos && pair.compare(0, eq, name) == 0) return pair.substr(eq + 1);
  }
  return {};
}

CheckOutcome CheckRequest(const RequestHead& head, const Envelope& envelope) {
  if (Expand(envelope, "jywysbh") != head.serial)
    return Failed(kCheckRequest, "the envelope's jywysbh " + Expand(envelope, "jywysbh") + " is not the request's serial " +
                                     head.serial);
  if (envelope.jywysbh != head.serial)
    return Failed(kCheckRequest, "the document's jywysbh " + envelope.jywysbh + " is not the request's serial " + head.serial);
  if (head.fileName != head.serial + ".zip")
    return Failed(kCheckRequest, "the request's file name " + head.fileName + " is not " + head.serial + ".zip");
  std::string sblx = ParamOf(head.params, " sblxDm ");
  if (sblx != std::to_string(envelope.sblxDm))
    return Failed(kCheckRequest, "the parameter sblxDm " + sblx + " is not the document's " + std::to_string(envelope.sblxDm));
  std::string category = ParamOf(head.params, "BBLB");
  // The serial's parts are joined by '_', the category first and the sender second: "AB_123_7"
  // gives "AB" here and "123" in CheckSender.
  std::string serialCategory = Split(head.serial, '_').front();
  if (category != serialCategory)
    return Failed(kCheckRequest, "the parameter BBLB " + category + " is not the serial's " + serialCategory);
  return Ok(kCheckRequest, "serial, file name and parameters agree");
}

CheckOutcome CheckSender(const RequestHead& head, const Envelope& envelope, const WithholdingReport& report,
                         const Certificate& certificate) {
  const std::string sender = Expand(envelope, "nsrsbh");
  // Turned away first, because a report without kjywrsbh also reads as empty text and would
  // compare equal to an empty sender.
  if (sender.empty()) return Failed(kCheckSender, "the envelope names no sender (nsrsbh)");
  std::vector<std::string> serial = Split(head.serial, '_');
  if (serial.size() < 2 || serial[1] != sender)
    return Failed(kCheckSender, "the serial " + head.serial + " is not the sender " + sender + "'s");
  if (Head(report, "kjywrsbh") != sender)
    return Failed(kCheckSender, "the withholding report names the agent " + Head(report, "kjywrsbh") + ", not the sender " +
                                    sender);
  if (Head(report, "kjywrdjxh") != envelope.djxh)
    return Failed(kCheckSender, "the withholding report names the registration " + Head(report, "kjywrdjxh") +
                                    ", not the sender's " + envelope.djxh);
  for (size_t i = 0; i < certificate.agents.size(); ++i) {
    const auto& agent = certificate.agents[i];
    // Relies on the certificate's reader having stored all three keys for each agent. The name is
    // held against the report's head, whose number and registration were matched to the envelope
    // just above.
    if (agent.at("kjywrsbh") != sender || agent.at("kjywrdjxh") != envelope.djxh ||
        agent.at("kjywrmc") != Head(report, "kjywrmc"))
      return Failed(kCheckSender, "certificate entry " + std::to_string(i + 1) + " names the agent " +
                                      agent.at("kjywrsbh") + " " + agent.at("kjywrmc") + ", not the sender " + sender);
  }
  return Ok(kCheckSender, "the agent " + sender + " sent its own declaration");
}

CheckOutcome CheckPassword(const Envelope& envelope, const std::string& password) {
  if (Expand(envelope, "Password") != password) return Failed(kCheckPassword, "the envelope's password is wrong");
  return Ok(kCheckPassword, "the envelope's password is right");
}

CheckOutcome CheckTotals(const WithholdingReport& report) {
  for (const TotalOfRows& t : kTotals) {
    auto total = report.totals.find(t.total);
    if (total == report.totals.end()) return Failed(kCheckTotals, std::string(t.total) + " is missing");
    // The rows were added up before this call. For rows of 100.00 and 200.00 the sum is 300.00, so
    // a total of 300.0050 passes and 300.0051 fails.
    int64_t rows = report.rowSums.at(t.row);
    if (!Agree(total->second, rows))
      return Failed(kCheckTotals, std::string(t.total) + " " + AmountText(total->second) + " is not the sum of the rows' " +
                                      t.row + " " + AmountText(rows));
  }
  return Ok(kCheckTotals, "every total is the sum of its rows");
}

CheckOutcome CheckRowCount(const WithholdingReport& report) {
  const std::string kjrs = Head(report, "kjrs");
  const std::string rows = std::to_string(report.rowCount);
  // Compared as text: with 3 rows "3" passes, while "03" or an absent kjrs fails.
  if (kjrs != rows) return Failed(kCheckRowCount, "kjrs " + kjrs + " is not the number of rows " + rows);
  return Ok(kCheckRowCount, "kjrs " + kjrs + " is the number of rows");
}

CheckOutcome CheckRows(const WithholdingReport& report) {
  // The rows were judged before this call; the problem's text becomes the message as it stands.
  if (!report.rowProblem.empty()) return Failed(kCheckRows, report.rowProblem);
  return Ok(kCheckRows, "every row's tax is the tax table's");
}

CheckOutcome CheckCertificate(const WithholdingReport& report, const Certificate& certificate) {
  // Without this test an empty certificate would agree with a report that has no items, since both
  // maps would be empty and nothing below would be compared.
  if (certificate.entries.empty()) return Failed(kCheckCertificate, "the certificate has no entry");
  const std::map<std::string, ItemSums>& fromRows = report.items;
  std::map<std::string, ItemSums> fromEntries;
  const std::string from = Head(report, "skssqq"), to = Head(report, "skssqz");
  for (const LevyEntry& e : certificate.entries) {
    if (e.skssqq != from || e.skssqz != to)
      return Failed(kCheckCertificate, "entry " + std::to_string(e.xh) + " covers " + e.skssqq + " to " + e.skssqz +
                                           ", the report " + from + " to " + to);
    // An item's first entry creates its sums and later ones add to them: two entries of 100.00 and
    // 200.00 stand as 300.00 against the rows. A sum past an amount's range raises RangeError, and
    // the check then has no outcome.
    fromEntries[e.zspmDm].Add(e.sre, e.ynse, e.ynssde, e.ybtse, e.zfsrrc, e.kjskrc);
  }
  // Finds the items that only the report has; the lookup in the next loop finds those that only
  // the certificate has. It takes both to prove the two sets equal.
  for (const auto& [item, rows] : fromRows)
    if (!fromEntries.count(item)) return Failed(kCheckCertificate, "taxable item " + item + " has no entry");
  for (const auto& [item, entries] : fromEntries) {
    auto it = fromRows.find(item);
    if (it == fromRows.end()) return Failed(kCheckCertificate, "taxable item " + item + " has no row in the report");
    const ItemSums& rows = it->second;
    struct Pair {
      const char* name;
      int64_t entries, rows;
    };
    const Pair amounts[] = {{"sre", entries.sre.raw, rows.sre.raw},
                            {"ynse", entries.ynse.raw, rows.ynse.raw},
                            {"ynssde", entries.ynssde.raw, rows.ynssde.raw},
                            {"ybtse", entries.ybtse.raw, rows.ybtse.raw}};
    for (const Pair& p : amounts)
      if (!Agree(p.entries, p.rows))
        return Failed(kCheckCertificate, "taxable item " + item + ": " + p.name + " " + AmountText(p.entries) +
                                             " is not the report's " + AmountText(p.rows));
    // These are counts, not amounts, so no tolerance applies: one person more or less fails the
    // check.
    if (entries.paid != rows.paid)
      return Failed(kCheckCertificate, "taxable item " + item + ": zfsrrc " + std::to_string(entries.paid) +
                                           " is not the report's " + std::to_string(rows.paid) + " rows");
    if (entries.withheld != rows.withheld)
      return Failed(kCheckCertificate, "taxable item " + item + ": kjskrc " + std::to_string(entries.withheld) +
                                           " is not the report's " + std::to_string(rows.withheld) + " taxed rows");
  }
  return Ok(kCheckCertificate, "the certificate agrees with the withholding report");
}

}  // namespace kq::bureau
