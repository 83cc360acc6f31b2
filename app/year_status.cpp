/*
 * Builds the agent's overview of the current month: taxpayers, candidates, settlements,
 * declarations and tax, as both JSON and a text table. YearStatus gathers the figures step by step
 * and stops at the first failure, returning the session's status once the message is printed.
 * Amounts are optional throughout: a sum that leaves the range becomes none and stays none, which
 * shows as null in JSON and "out of range" in the text, while the rest of the report still
 * appears.
 */
#include "app/year_status.h"

#include <map>
#include <optional>

#include "app/output.h"
#include "app/text_table.h"
#include "kq/base/month.h"

namespace kq::app {

namespace {

// "1234.56", or "out of range" for a sum past what an amount holds.
std::string AmountText(const std::optional<Currency>& v) {
  if (!v) return "out of range";
  char buf[48];
  std::snprintf(buf, sizeof buf, "%.2f", v->ToDouble());
  return buf;
}

nlohmann::json AmountJson(const std::optional<Currency>& v) {
  return v ? nlohmann::json(v->ToDouble()) : nlohmann::json();
}

// a + b, none when either is none or the sum is out of range.
std::optional<Currency> Add(const std::optional<Currency>& a, const std::optional<Currency>& b) {
  // None carries through, so once a running total has overflowed, later rows cannot turn it back
  // into a plausible but partial amount.
  if (!a || !b) return std::nullopt;
  try {
    return *a + *b;
  } catch (const RangeError&) {
    return std::nullopt;
  }
}

// Tallies filled by CountSettlements. Failing settlements are not stored; the report derives them
// as total - passing.
struct SettlementCounts {
  int32_t total = 0, passing = 0;
  // Starts as a present zero, since Add would keep an empty optional empty for good.
  std::optional<Currency> payable = Currency{};  // the rows' tax still to pay (YBTSE)
};

// The month's settlements with the filing rules over every row; false
// after printing why.
bool CountSettlements(ModuleSession& session, IJWRYNDSBTaxManager* manager, SettlementCounts& counts) {
  Ref<IJWRYNDSBTaxSummaryItems> summaries;
  if (manager->LoadSummaryObjects(summaries, nullptr, session.Progress().get()) != 0 || !summaries) {
    session.ModuleFailure("could not load the settlements", manager->LastError().get());
    return false;
  }
  counts.total = summaries->GetCount();
  for (int32_t i = 0; i < summaries->GetCount(); ++i) {
    Ref<IJWRYNDSBTaxSummaryItem> summary = summaries->GetSummary(i);
    bool passes = true;
    // Thirteen row positions are tried and missing rows skipped, so a settlement passes unless a
    // row it does have fails CheckRow.
    for (int32_t x = 0; x <= 12; ++x) {
      Ref<IJWRYNDSBTaxDetailItem> row = summary->GetRow(x);
      if (!row) continue;
      std::string field, message;
      // No early exit on a failure: the remaining rows must still be added to payable, which
      // covers failing settlements too.
      if (!summary->CheckRow(row.get(), field, message)) passes = false;
      counts.payable = Add(counts.payable, row->GetYBTSE());
    }
    counts.passing += passes ? 1 : 0;
  }
  return true;
}

// The tax paid on the month's declarations, as the payment tables hold it;
// false after printing why.
bool PaidTax(ModuleSession& session, const std::string& month, std::optional<Currency>& paid) {
  host::DBResult rows;
  std::string error;
  // The payment rows carry no month in this query, so the month is matched through the
  // declarations (SDYF) and their WYSBH. Using IN rather than a join counts each payment row once,
  // even if several declarations share its number.
  if (!session.Database().Select("SELECT SJSE FROM JWRYNDSBJKMX WHERE KJYWRID = ?1 AND WYSBH IN (SELECT WYSBH FROM "
                                 "JWRYNDSBSBB WHERE KJYWRID = ?1 AND SDYF = ?2)",
                                 {static_cast<int64_t>(session.AgentId()), month}, rows, &error)) {
    session.HostFailure("could not read the payments", error);
    return false;
  }
  // With no payment rows the result is zero, not none, which is kept for sums out of range.
  paid = Currency{};
  for (const std::vector<host::DBCell>& row : rows.rows) {
    try {
      paid = Add(paid, Currency::FromDouble(row[0].real));
    } catch (const RangeError&) {
      // Add catches its own overflow; this handles an amount that FromDouble itself refuses. After
      // the reset, Add keeps paid at none for the remaining rows.
      paid.reset();
    }
  }
  return true;
}

}  // namespace

SettleResult YearStatus(ModuleSession& session) {
  IJWRYNDSBTaxManager* manager = session.TaxManager();
  if (!manager) return Exited(session.status());
  IJWRYNDSBDeclareManager* declarations = session.DeclareManager();
  if (!declarations) return Exited(session.status());
  const std::string month = session.CurrentMonth();

  Ref<ITaxNsrManager> reg = session.TaxpayerRegister();
  if (!reg) return Exited(session.HostFailure("the host has no taxpayer register"));
  const int32_t taxpayers = reg->AgentTaxpayers()->GetCount();
  Ref<INsrItems> candidates;
  // An error code or an empty reference both count as failure, so candidates can be used below
  // without another check.
  if (manager->LoadNoRecordNsrItems(candidates, month, nullptr) != 0 || !candidates)
    return Exited(session.ModuleFailure("could not find the taxpayers without a settlement",
                                        manager->LastError().get()));
  SettlementCounts settlements;
  if (!CountSettlements(session, manager, settlements)) return Exited(session.status());

  Ref<IJWRYNDSBDeclareInfos> infos;
  if (declarations->LoadObjects(infos, true, month, "", -1, -1, -1, "") != 0 || !infos)
    return Exited(session.ModuleFailure("could not load the declarations", declarations->LastError().get()));
  std::map<std::string, int> byStatus;
  // The map sorts by status name, so this list keeps the order of first appearance for the text
  // line; the JSON is filled from the map.
  std::vector<std::string> order;  // statuses as they first come
  for (int32_t i = 0; i < infos->GetCount(); ++i) {
    const std::string status = infos->GetInfo(i)->SBStatusName();
    if (!byStatus.count(status)) order.push_back(status);
    ++byStatus[status];
  }

  std::optional<Currency> paid;
  if (!PaidTax(session, month, paid)) return Exited(session.status());
  // Stays none when either amount is none or the difference is out of range, which is why the
  // catch is empty. Nothing clamps it at zero: 1000 payable and 1200 paid give -200.
  std::optional<Currency> owed;
  if (settlements.payable && paid) {
    try {
      owed = *settlements.payable - *paid;
    } catch (const RangeError&) {
    }
  }

  SettleResult r;
  nlohmann::json byStatusJson = nlohmann::json::object();
  for (const auto& [status, n] : byStatus) byStatusJson[SafeText(status)] = n;
  r.json = {{"month", month},
            {"taxYear", Month::Of(month).year() - 1},
            {"KJYWRID", session.AgentId()},
            {"taxpayers", taxpayers},
            {"candidates", candidates->GetCount()},
            {"settlements",
             {{"total", settlements.total},
              {"passing", settlements.passing},
              {"failing", settlements.total - settlements.passing}}},
            {"declarations", {{"total", infos->GetCount()}, {"byStatus", byStatusJson}}},
            {"tax", {{"payable", AmountJson(settlements.payable)}, {"paid", AmountJson(paid)},
                     {"owed", AmountJson(owed)}}}};

  std::string declared = std::to_string(infos->GetCount());
  // Three declarations in two statuses read "3: 2 A, 1 B"; with none, the cell is just "0".
  for (size_t i = 0; i < order.size(); ++i)
    declared += (i == 0 ? ": " : ", ") + std::to_string(byStatus[order[i]]) + " " + order[i];
  TextTable table({{"month " + month}, {"", TextTable::Align::Right}});
  table.AddRow({"taxpayers", std::to_string(taxpayers)});
  table.AddRow({"candidates left", std::to_string(candidates->GetCount())});
  table.AddRow({"settlements", std::to_string(settlements.total)});
  table.AddRow({"  passing the filing rules", std::to_string(settlements.passing)});
  table.AddRow({"  failing them", std::to_string(settlements.total - settlements.passing)});
  table.AddRow({"declarations", declared});
  table.AddRule();
  table.AddRow({"tax payable", AmountText(settlements.payable)});
  table.AddRow({"paid", AmountText(paid)});
  table.AddRow({"still owed", AmountText(owed)});
  r.text = "Agent " + std::to_string(session.AgentId()) + " " + session.AgentName() + ", tax year " +
           std::to_string(Month::Of(month).year() - 1) + ", current month " + month + "\n" + table.Render();
  // The note goes only into the text; the JSON does not carry it.
  if (const std::string note = session.MonthNote(); !note.empty()) r.text += note + "\n";
  return r;
}

}  // namespace kq::app
