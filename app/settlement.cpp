#include "app/settlement.h"

#include <algorithm>
#include <cstdio>
#include <map>
#include <optional>
#include <sstream>
#include <unordered_set>

#include "app/object_json.h"
#include "app/output.h"
#include "app/text_table.h"

namespace kq::app {

namespace {

using Align = TextTable::Align;

// "1234.56" from an amount (to cents, as the record's text shows it).
std::string AmountText(Currency v) {
  char buf[48];
  std::snprintf(buf, sizeof buf, "%.2f", static_cast<double>(v.raw) / 10000.0);
  return buf;
}

// "yyyymm" of the module's "yyyy年MM月".
std::string MonthOfValidSDYF(const std::string& line) {
  std::string digits;
  for (char c : line)
    if (c >= '0' && c <= '9') digits += c;
  return digits.size() == 6 ? digits : "";
}

// The months with settlements, newest first; false after printing why.
bool ValidMonths(ModuleSession& session, std::vector<std::string>& months) {
  IJWRYNDSBTaxManager* manager = session.TaxManager();
  if (!manager) return false;
  manager->LastError()->ClearError();
  const std::string text = manager->ValidSDYF();
  if (manager->LastError()->GetErrorCode() != 0) {
    session.ModuleFailure("could not read the months with settlements", manager->LastError().get());
    return false;
  }
  std::istringstream lines(text);
  for (std::string line; std::getline(lines, line);)
    if (std::string month = MonthOfValidSDYF(line); !month.empty()) months.push_back(month);
  return true;
}

// The summaries of the condition (null: the current month); false after
// printing why. newer: the newer load, which reads each summary's prior data
// by itself instead of every taxpayer's at once.
bool LoadSummaries(ModuleSession& session, IJWRYNDSBQueryCondition* condition,
                   Ref<IJWRYNDSBTaxSummaryItems>& summaries, bool newer = false) {
  IJWRYNDSBTaxManager* manager = session.TaxManager();
  if (!manager) return false;
  Ref<IProgressView> progress = session.Progress();
  const int32_t result = newer ? manager->LoadSummaryObjectsNew(summaries, condition, progress.get())
                               : manager->LoadSummaryObjects(summaries, condition, progress.get());
  if (result == 0 && summaries) return true;
  session.ModuleFailure("could not load the settlements", manager->LastError().get());
  return false;
}

// The rows of sql over the agent's settlements (KJYWRID = ? and one more
// value) as the summary table holds them; false after printing why.
bool ReadStored(ModuleSession& session, const char* sql, const std::string& value, host::DBResult& rows) {
  std::string error;
  if (session.Database().Select(sql, {static_cast<int64_t>(session.AgentId()), value}, rows, &error)) return true;
  session.HostFailure("could not read the stored settlements", error);
  return false;
}

// The WYIDs of the agent's settlements of the month as the table holds
// them; false after printing why.
bool StoredWyids(ModuleSession& session, const std::string& month, std::unordered_set<std::string>& wyids) {
  host::DBResult rows;
  if (!ReadStored(session, "SELECT WYID FROM JWRYNDSBHZB WHERE KJYWRID = ? AND SDYF = ?", month, rows)) return false;
  for (const std::vector<host::DBCell>& row : rows.rows) wyids.insert(row[0].text);
  return true;
}

// The declaration month of the agent's settlement wyid as the table holds
// it, empty when there is none; false after printing why.
bool StoredMonthOf(ModuleSession& session, const std::string& wyid, std::string& month) {
  host::DBResult rows;
  if (!ReadStored(session, "SELECT SDYF FROM JWRYNDSBHZB WHERE KJYWRID = ? AND WYID = ?", wyid, rows)) return false;
  month = rows.rows.empty() ? "" : rows.rows[0][0].text;
  return true;
}

// The settlement wyid with its rows, loaded with the condition of its own
// declaration month (the default condition when that is the current month,
// so that the manager's caches follow): one month is loaded, not every
// month to find it. summary stays null when there is none. Exit status; 1
// after printing why the load failed.
int FindSummary(ModuleSession& session, const std::string& wyid, Ref<IJWRYNDSBTaxSummaryItem>& summary) {
  summary = {};
  IJWRYNDSBTaxManager* manager = session.TaxManager();
  if (!manager) return session.status();
  std::string month;
  if (!StoredMonthOf(session, wyid, month)) return session.status();
  if (month.empty()) return kExitOk;
  Ref<IJWRYNDSBQueryCondition> condition;
  if (month != session.CurrentMonth()) {
    condition = manager->NewQueryCondition();
    condition->SetQSRQ(month);
    condition->SetZZRQ(month);
  }
  Ref<IJWRYNDSBTaxSummaryItems> summaries;
  if (!LoadSummaries(session, condition.get(), summaries)) return session.status();
  summary = summaries->FindByWYID(wyid);
  return kExitOk;
}

// FindSummary, failing when there is none.
int LoadSummary(ModuleSession& session, const std::string& wyid, Ref<IJWRYNDSBTaxSummaryItem>& summary) {
  if (int status = FindSummary(session, wyid, summary); status != kExitOk) return status;
  if (summary) return kExitOk;
  return session.HostFailure("no settlement " + wyid + " of the current agent");
}

std::string TaxpayerName(IJWRYNDSBTaxSummaryItem* s) {
  Ref<INsrItem> t = s->GetTaxpayer();
  return t ? t->XM() : "";
}
std::string TaxpayerId(IJWRYNDSBTaxSummaryItem* s) {
  Ref<INsrItem> t = s->GetTaxpayer();
  return t ? t->NSRID() : "";
}
// The taxpayer as a clerk knows it: NSRID and name.
std::string TaxpayerText(IJWRYNDSBTaxSummaryItem* s) {
  const std::string name = TaxpayerName(s);
  return TaxpayerId(s) + (name.empty() ? "" : " " + name);
}

nlohmann::json SummaryJson(IJWRYNDSBTaxSummaryItem* summary) {
  nlohmann::json j = ObjectJson(summary);
  j["NSRID"] = SafeText(TaxpayerId(summary));
  j["XM"] = SafeText(TaxpayerName(summary));
  return j;
}

// SummaryJson written straight into w.
void WriteSummaryJson(JsonWriter& w, IJWRYNDSBTaxSummaryItem* summary) {
  const std::string id = TaxpayerId(summary), name = TaxpayerName(summary);  // the members hold views
  WriteObjectJson(w, summary, {{"NSRID", id}, {"XM", name}});
}

TextTable SummaryTable() {
  return TextTable({{"WYID"}, {"SDYF"}, {"BBLB"}, {"SBND"}, {"NSRID"}, {"XM"}, {"declared"}});
}

void AddSummary(TextTable& table, IJWRYNDSBTaxSummaryItem* s) {
  table.AddRow({s->GetWYID(), s->GetSDYF(), s->GetBBLB(), s->GetSBND(), TaxpayerId(s), TaxpayerName(s),
                s->GetIsDeclared() ? "yes" : "no"});
}

// The rows in XHBS order.
std::vector<Ref<IJWRYNDSBTaxDetailItem>> Rows(IJWRYNDSBTaxSummaryItem* summary) {
  std::vector<Ref<IJWRYNDSBTaxDetailItem>> rows;
  for (int32_t i = 0; i <= 12; ++i)
    if (Ref<IJWRYNDSBTaxDetailItem> row = summary->GetRow(i)) rows.push_back(row);
  return rows;
}

// The amounts of a row that settle show lists, with their totals.
struct AmountColumn {
  const char* name;
  Currency (*get)(IJWRYNDSBTaxDetailItem*);
  bool summed;
};
using Row = IJWRYNDSBTaxDetailItem;
const AmountColumn kShownAmounts[] = {
    {"SRE", [](Row* r) { return r->GetSRE(); }, true},     {"YNSSDE", [](Row* r) { return r->GetYNSSDE(); }, true},
    {"SL", [](Row* r) { return r->GetSL(); }, false},      {"YNSE", [](Row* r) { return r->GetYNSE(); }, true},
    {"YKJSE", [](Row* r) { return r->GetYKJSE(); }, true}, {"YZJSE", [](Row* r) { return r->GetYZJSE(); }, true},
    {"YBTSE", [](Row* r) { return r->GetYBTSE(); }, true},
};

// The year's total of each summed amount; none where the sum leaves the
// range of an amount.
using Totals = std::vector<std::optional<Currency>>;
Totals YearTotals(const std::vector<Ref<IJWRYNDSBTaxDetailItem>>& rows) {
  Totals totals(std::size(kShownAmounts), Currency{});
  for (const Ref<IJWRYNDSBTaxDetailItem>& row : rows)
    for (size_t i = 0; i < std::size(kShownAmounts); ++i) {
      if (!totals[i]) continue;
      try {
        *totals[i] += kShownAmounts[i].get(row.get());
      } catch (const RangeError&) {
        totals[i].reset();
      }
    }
  return totals;
}

// The totals by name, null where out of range.
nlohmann::json TotalsJson(const Totals& totals) {
  nlohmann::json j = nlohmann::json::object();
  for (size_t i = 0; i < std::size(kShownAmounts); ++i)
    if (kShownAmounts[i].summed)
      j[kShownAmounts[i].name] = totals[i] ? nlohmann::json(totals[i]->ToDouble()) : nlohmann::json();
  return j;
}

const char* const kOutOfRange = "out of range";

std::string RowsTable(const std::vector<Ref<IJWRYNDSBTaxDetailItem>>& rows, bool withTotals) {
  std::vector<TextTable::Column> columns = {{"XHBS", Align::Right}, {"MXSDYF"}, {"SDXM"}};
  for (const AmountColumn& a : kShownAmounts) columns.push_back({a.name, Align::Right});
  TextTable table(columns);
  for (const Ref<IJWRYNDSBTaxDetailItem>& row : rows) {
    std::vector<std::string> cells = {std::to_string(row->GetXHBS()), row->GetMXSDYF(), row->GetSDXM()};
    for (const AmountColumn& a : kShownAmounts) cells.push_back(AmountText(a.get(row.get())));
    table.AddRow(cells);
  }
  if (!withTotals) return table.Render();
  const Totals totals = YearTotals(rows);
  table.AddRule();
  std::vector<std::string> cells = {"", "total", ""};
  for (size_t i = 0; i < std::size(kShownAmounts); ++i)
    cells.push_back(!kShownAmounts[i].summed ? "" : totals[i] ? AmountText(*totals[i]) : kOutOfRange);
  table.AddRow(cells);
  return table.Render();
}

// The row that month names: "yyyymm" of a wages and salaries row, its month
// number 1 to 12, or "bonus".
Ref<IJWRYNDSBTaxDetailItem> RowOfMonth(IJWRYNDSBTaxSummaryItem* summary, const std::string& month) {
  if (month == "bonus") return summary->GetRow(12);
  for (int32_t i = 0; i < 12; ++i) {
    Ref<IJWRYNDSBTaxDetailItem> row = summary->GetRow(i);
    if (row && (row->GetMXSDYF() == month || month == std::to_string(i + 1))) return row;
  }
  return {};
}

// The row check's message; a row with wage data but no wage return of its
// month fails without one.
std::string FailedCheckText(const std::string& field, const std::string& message) {
  return (field.empty() ? "" : "[" + field + "] ") +
         (message.empty() ? "no wage return of this month to compare with" : message);
}

// The fields of a row: what the tax calculation writes, what identifies
// the row or ties it to its summary, and the program's own flags.
const char* const kComputedFields[] = {"JNGZTS", "JWGZTS", "JNSD",   "JWSD", "MSSD",  "SRE_CJ", "SRE",
                                       "ZYKCJZE", "YNSSDE", "SL",     "SSKCS", "MSXMHJ", "YNSE", "YBTSE"};
const char* const kKeyFields[] = {"KJYWRID", "HZID", "SDYF", "MXSDYF", "SDXM", "BBLB", "XHBS", "UniqueID"};
const char* const kInternalFields[] = {"IsDataFromGZXJ", "IsTemp", "IsExistGZXJ", "IsChanged", "Tag"};

bool Among(const std::string& field, const auto& names) {
  return std::any_of(std::begin(names), std::end(names), [&](const char* n) { return field == n; });
}

std::string RefusedFieldText(const std::string& field, FieldUse use) {
  switch (use) {
    case FieldUse::Computed: return field + " is computed by the tax calculation and cannot be set";
    case FieldUse::Key: return field + " identifies the row or its settlement and cannot be set";
    case FieldUse::Internal: return field + " is kept by the program and cannot be set";
    case FieldUse::Unknown: return "a row has no field " + field;
    case FieldUse::Settable: break;
  }
  return "";
}

// Failures of a batch, grouped by cause: each cause once with its count and
// the taxpayers it struck.
struct BatchFailure {
  std::string nsrid, xm, cause;
};

std::string FailuresText(const std::vector<BatchFailure>& failures, const std::string& what) {
  std::map<std::string, std::vector<const BatchFailure*>> byCause;
  std::vector<std::string> order;
  for (const BatchFailure& f : failures) {
    if (!byCause.count(f.cause)) order.push_back(f.cause);
    byCause[f.cause].push_back(&f);
  }
  std::string text;
  for (const std::string& cause : order) {
    const auto& group = byCause[cause];
    text += Counted(static_cast<long long>(group.size()), what) + " not stored: " + cause + "\n";
    for (const BatchFailure* f : group) text += "  " + f->nsrid + "  " + f->xm + "\n";
  }
  return text;
}

// A batch's report as its lines, empty ones left out. A line that names the
// report of a part of the batch (a summary's detail rows), made since
// before, is that report's first line (and the file is taken).
std::vector<std::string> ReportLineList(ModuleSession& session, const std::string& report, const ReportFiles& before) {
  const ReportFiles now = session.ReportFilesNow();
  std::istringstream lines(report);
  std::vector<std::string> list;
  for (std::string line; std::getline(lines, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty()) continue;
    if (now.count(line) && !before.count(line)) line = FirstLine(session.TakeReportFile(line));
    list.push_back(std::move(line));
  }
  return list;
}

// The report for a person: its first line, then each line under it on a
// line of its own, indented.
std::string ReportText(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += text.empty() ? line : "\n  " + line;
  return text;
}

// The failure lines of a summary batch's report: one per summary that
// failed, in the batch's order, under "其中：".
std::vector<std::string> FailureLines(const std::vector<std::string>& lines) {
  const auto under = std::find(lines.begin(), lines.end(), "其中：");
  return under == lines.end() ? std::vector<std::string>{} : std::vector<std::string>(under + 1, lines.end());
}

// Saves the one summary with saveType; kExitOk with the report's text, or
// the status of the failure printed.
int SaveSummary(ModuleSession& session, IJWRYNDSBTaxSummaryItem* summary, const std::string& saveType,
                const std::string& failed, std::string& report) {
  IJWRYNDSBTaxManager* manager = session.TaxManager();
  Ref<IJWRYNDSBTaxSummaryItems> batch = manager->NewSummaryItems();
  batch->Add(summary);
  if (manager->SaveSummaryItems(batch.get(), saveType, session.Progress().get()) != 0)
    return session.ModuleFailure(failed, manager->LastError().get());
  report = session.TakeReport(manager->LastError().get());
  return kExitOk;
}

// The count of successes in a save's report ("共处理1条记录：成功1条。"), the
// module's own answer to what it stored; 0 when the report names none.
long long ReportedSuccesses(const std::string& report) {
  const std::string first = FirstLine(report);
  const std::string word = "成功";
  const size_t at = first.find(word);
  if (at == std::string::npos) return 0;
  long long n = 0;
  for (size_t i = at + word.size(); i < first.size() && first[i] >= '0' && first[i] <= '9' && n < 1000000000; ++i)
    n = n * 10 + (first[i] - '0');
  return n;
}

// A save whose work is not in the database: the module's report when it
// says so, the database's last error beside it.
int NotDone(ModuleSession& session, IJWRYNDSBTaxSummaryItem* summary, const std::string& what,
            const std::string& report) {
  return session.Failed("the settlement " + summary->GetWYID() + " of " + TaxpayerText(summary) + " was not " + what,
                        kErrBusiness, report.empty() ? "the module wrote nothing" : report,
                        session.Database().LastErrorText());
}

// A declared settlement is the declaration's: it is changed only through an
// amendment. Exit 1 with the refusal, or kExitOk.
int RefuseDeclared(ModuleSession& session, IJWRYNDSBTaxSummaryItem* summary, const std::string& change) {
  if (!summary->GetIsDeclared()) return kExitOk;
  return session.Failed("the settlement " + summary->GetWYID() + " of " + TaxpayerText(summary) +
                            " is declared and cannot be " + change,
                        kErrBusiness, "its declaration of month " + summary->GetSDYF() + " holds it");
}

}  // namespace

int LoadSettlement(ModuleSession& session, const std::string& wyid, Ref<IJWRYNDSBTaxSummaryItem>& summary) {
  return LoadSummary(session, wyid, summary);
}

int ResolveSettlement(ModuleSession& session, std::string given, const std::string& bblb, std::string& wyid) {
  host::DBResult rows;
  std::string error;
  // Every settlement the word may name: by WYID (whole or its beginning) or
  // by the taxpayer's NSRID.
  if (!session.Database().Select(
          "SELECT WYID, NSRID, SDYF, BBLB, WYID = ?2 AS exact, NSRID = ?2 AS taxpayer FROM JWRYNDSBHZB WHERE "
          "KJYWRID = ?1 AND (WYID = ?2 OR NSRID = ?2 OR substr(WYID, 1, length(?2)) = ?2) ORDER BY SDYF DESC, BBLB",
          {static_cast<int64_t>(session.AgentId()), given}, rows, &error))
    return session.HostFailure("could not read the stored settlements", error);
  std::vector<const std::vector<host::DBCell>*> exact, byTaxpayer, byPrefix;
  for (const std::vector<host::DBCell>& row : rows.rows) {
    if (row[4].integer) exact.push_back(&row);
    else if (row[5].integer) byTaxpayer.push_back(&row);
    else byPrefix.push_back(&row);
  }
  wyid.clear();
  if (!exact.empty()) {
    wyid = (*exact[0])[0].text;
    return kExitOk;
  }
  const std::string month = session.CurrentMonth();
  const auto narrow = [&](std::vector<const std::vector<host::DBCell>*> found) {
    if (!bblb.empty())
      std::erase_if(found, [&](const auto* row) { return (*row)[3].text != bblb; });
    if (found.size() > 1 && std::any_of(found.begin(), found.end(), [&](const auto* row) { return (*row)[2].text == month; }))
      std::erase_if(found, [&](const auto* row) { return (*row)[2].text != month; });
    return found;
  };
  const std::vector<const std::vector<host::DBCell>*> found =
      narrow(!byTaxpayer.empty() ? byTaxpayer : given.size() >= 4 ? byPrefix : decltype(byPrefix){});
  if (found.size() == 1) {
    wyid = (*found[0])[0].text;
    return kExitOk;
  }
  if (found.empty())
    return session.Failed("no settlement " + given + " of the current agent" + (bblb.empty() ? "" : " in category " + bblb),
                          kErrBusiness, "give its WYID (or the first characters of it) or the taxpayer's NSRID");
  std::string list;
  for (const auto* row : found)
    list += (list.empty() ? "" : ", ") + (*row)[0].text + " (" + (*row)[1].text + ", month " + (*row)[2].text +
            ", category " + (*row)[3].text + ")";
  return session.Failed("'" + given + "' names " + Counted(static_cast<long long>(found.size()), "settlement"), kErrBusiness,
                        list + (byTaxpayer.empty() ? "; give more of the WYID" : "; give the WYID or --bblb"));
}

void PrintResult(const GlobalOptions& options, const SettleResult& result) {
  if (result.status != kExitOk && !FailureRecorded()) {
    // A result whose text says what failed (rows that break a rule, taxpayers
    // refused): its last line is the failure of the JSON document.
    std::string last = result.text;
    while (!last.empty() && last.back() == '\n') last.pop_back();
    last = last.substr(last.find_last_of('\n') == std::string::npos ? 0 : last.find_last_of('\n') + 1);
    RecordFailure(result.status == kExitUsage ? kCodeUsage : kCodeRefused, last.empty() ? "the work failed" : last);
  }
  const ListOutput& list = TheListOutput();
  if (result.status == kExitOk && result.table && list.format != ListFormat::Text && !options.json) {
    PrintDocument(result.table->Delimited(list.format == ListFormat::Csv ? ',' : '\t', list.header));
    return;
  }
  if (result.status == kExitOk || !result.text.empty() || !result.json.is_null())
    Print(options, result.json, result.listKey, result.list, result.text);
}

FieldUse FieldUseOf(const std::string& field) {
  if (Among(field, kComputedFields)) return FieldUse::Computed;
  if (Among(field, kKeyFields)) return FieldUse::Key;
  if (Among(field, kInternalFields)) return FieldUse::Internal;
  const auto& settable = SettableFields();
  return std::find(settable.begin(), settable.end(), field) != settable.end() ? FieldUse::Settable
                                                                              : FieldUse::Unknown;
}

const std::vector<std::string>& SettableFields() {
  static const std::vector<std::string> fields = {
      "JNJZTS", "JWGXTS",   "JWGRXJTS", "JWPXTS",   "QTTS",     "ZFBT",   "HSBT",   "XYF",
      "BQF",    "CCBT",     "TQF",      "YYPXF",    "ZNJYFBT",  "QTFY",   "JNSDJNZF", "JNSDJWZF",
      "JWSDJNZF", "JWSDJWZF", "SKFDFS", "GZFDSE",   "GZFDBL",   "SQKCXMHJ", "FYKCBZ", "SJJZE",
      "JZBL",   "WDKJZE",   "YKJSE",    "YZJSE",    "JSGS"};
  return fields;
}

SettleResult Candidates(ModuleSession& session) {
  IJWRYNDSBTaxManager* manager = session.TaxManager();
  if (!manager) return Exited(session.status());
  Ref<INsrItems> taxpayers;
  if (manager->LoadNoRecordNsrItems(taxpayers, session.CurrentMonth(), nullptr) != 0 || !taxpayers)
    return Exited(session.ModuleFailure("could not find the taxpayers without a settlement",
                                        manager->LastError().get()));
  SettleResult r;
  r.list = [taxpayers](JsonWriter& w) {
    for (int32_t i = 0; i < taxpayers->GetCount(); ++i) {
      Ref<INsrItem> t = taxpayers->GetNsrItem(i);
      w.Value({{"NSRID", SafeText(t->NSRID())}, {"XM", SafeText(t->XM())}, {"ZZLX", SafeText(t->ZZLX())},
               {"ZZHM", SafeText(t->ZZHM())}, {"GJ", SafeText(t->GJ())}});
    }
  };
  if (session.options().json) return r;
  auto table = std::make_shared<TextTable>(std::vector<TextTable::Column>{{"NSRID"}, {"XM"}, {"ZZLX"}, {"ZZHM"}, {"GJ"}});
  for (int32_t i = 0; i < taxpayers->GetCount(); ++i) {
    Ref<INsrItem> t = taxpayers->GetNsrItem(i);
    table->AddRow({t->NSRID(), t->XM(), t->ZZLX(), t->ZZHM(), t->GJ()});
  }
  if (!table->empty()) r.text = table->Render();
  r.table = table;
  r.text += Counted(taxpayers->GetCount(), "taxpayer") + " without an annual settlement (current month " +
            session.CurrentMonth() + ").\n";
  if (const std::string note = session.MonthNote(); !note.empty()) r.text += note + "\n";
  return r;
}

SettleResult Generate(ModuleSession& session, const std::vector<std::string>& ids, bool older) {
  IJWRYNDSBTaxManager* manager = session.TaxManager();
  if (!manager) return Exited(session.status());
  Ref<IProgressView> progress = session.Progress();
  const std::string month = session.CurrentMonth();
  // The current month's settlements first: generation relies on them. The
  // newer generation reads the prior year itself, so its load reads no
  // prior data of every taxpayer: the year is read once.
  Ref<IJWRYNDSBTaxSummaryItems> current;
  if (!LoadSummaries(session, nullptr, current, !older)) return Exited(session.status());
  Ref<INsrItems> candidates;
  if (manager->LoadNoRecordNsrItems(candidates, month, progress.get()) != 0 || !candidates)
    return Exited(session.ModuleFailure("could not find the taxpayers without a settlement",
                                        manager->LastError().get()));

  SettleResult r;
  r.json = {{"month", month}, {"refused", nlohmann::json::array()}, {"failed", nlohmann::json::array()},
            {"summaries", nlohmann::json::array()}};
  Ref<INsrItems> taxpayers = candidates;
  if (!ids.empty()) {
    Ref<ITaxNsrManager> reg = session.TaxpayerRegister();
    if (!reg) return Exited(session.HostFailure("the host has no taxpayer register"));
    Ref<INsrItems> agents = reg->AgentTaxpayers();
    taxpayers = reg->NewList();
    for (const std::string& nsrid : ids) {
      std::string reason;
      if (const int32_t at = candidates->IndexOfNSRID(nsrid); at >= 0) {
        if (taxpayers->IndexOfNSRID(nsrid) < 0) taxpayers->AddNsrItem(candidates->GetNsrItem(at).get());
        continue;
      }
      if (agents->IndexOfNSRID(nsrid) < 0) {
        reason = "is no taxpayer of the current agent";
      } else if (Ref<IJWRYNDSBTaxSummaryItems> same = current->SelectByNSRID(nsrid); same && same->GetCount() > 0) {
        reason = "already has the annual settlement " + same->GetSummary(0)->GetWYID() + " of month " + month;
      } else {
        reason = "is not a candidate (not a foreign individual, or not in filing status)";
      }
      r.json["refused"].push_back({{"NSRID", SafeText(nsrid)}, {"reason", reason}});
      r.text += "Taxpayer " + nsrid + " " + reason + ".\n";
    }
  }
  r.json["taxpayers"] = taxpayers->GetCount();
  if (taxpayers->GetCount() == 0) {
    if (ids.empty()) {
      r.text += "No taxpayer lacks an annual settlement for month " + month + "; nothing was generated.\n";
    } else {
      r.text += "Nothing was generated.\n";
      r.status = kExitFailure;
    }
    if (const std::string note = session.MonthNote(); !note.empty()) r.text += note + "\n";
    return r;
  }

  manager->LastError()->ClearError();
  const ReportFiles reportsBefore = session.ReportFilesNow();
  Ref<IJWRYNDSBTaxSummaryItems> generated;
  const int32_t result = older ? manager->GenerateTaxItemsByNsr(taxpayers.get(), generated, progress.get())
                               : manager->GenerateTaxItemsByNsrNew(taxpayers.get(), generated, progress.get());
  if (result != 0 || !generated)
    return Exited(session.ModuleFailure("could not generate the settlements", manager->LastError().get()));
  const std::string report = session.TakeReport(manager->LastError().get());
  r.json["report"] = {{"text", report}};
  const std::vector<std::string> reportLines = ReportLineList(session, report, reportsBefore);

  // Each taxpayer's outcome from the module's answer and the table: stored
  // when the table holds the WYID of the settlement made for it; failed when
  // none was made or it is not stored. The batch's report gives one line to
  // each summary that failed, in the batch's order: that line is the
  // summary's cause, when the report's failures are the ones the table shows.
  std::vector<int32_t> storedAt;  // positions in generated
  std::vector<BatchFailure> failures;
  {
    std::unordered_set<std::string> stored;
    if (!StoredWyids(session, month, stored)) return Exited(session.status());
    const auto failed = [&](const std::string& nsrid, const std::string& xm, const std::string& cause) {
      failures.push_back({nsrid, xm, cause});
      r.json["failed"].push_back({{"NSRID", SafeText(nsrid)}, {"XM", SafeText(xm)}, {"cause", SafeText(cause)}});
    };
    std::vector<int32_t> notStored;  // positions in generated
    std::unordered_set<std::string> made;
    for (int32_t i = 0; i < generated->GetCount(); ++i) {
      Ref<IJWRYNDSBTaxSummaryItem> s = generated->GetSummary(i);
      made.insert(TaxpayerId(s.get()));
      (stored.count(s->GetWYID()) ? storedAt : notStored).push_back(i);
    }
    const std::vector<std::string> causes = FailureLines(reportLines);
    const bool ownCauses = causes.size() == notStored.size();
    for (size_t k = 0; k < notStored.size(); ++k) {
      Ref<IJWRYNDSBTaxSummaryItem> s = generated->GetSummary(notStored[k]);
      failed(TaxpayerId(s.get()), TaxpayerName(s.get()),
             ownCauses ? causes[k] : "not in the table after the save (the module's report: " + FirstLine(report) + ")");
    }
    for (int32_t i = 0; i < taxpayers->GetCount(); ++i)
      if (Ref<INsrItem> t = taxpayers->GetNsrItem(i); !made.count(t->NSRID()))
        failed(t->NSRID(), t->XM(), "the module made no settlement for this taxpayer");
  }
  session.RemoveReportsSince(reportsBefore);
  if (!failures.empty())
    session.LogError(Counted(static_cast<long long>(failures.size()), "settlement") + " not stored", OneLine(report));
  const auto storedCount = static_cast<long long>(storedAt.size());
  if (!session.options().json) {
    TextTable table = SummaryTable();
    for (int32_t i : storedAt) AddSummary(table, generated->GetSummary(i).get());
    if (!table.empty()) r.text += table.Render();
  }
  r.listKey = "summaries";
  r.list = [generated, storedAt = std::move(storedAt)](JsonWriter& w) {
    for (int32_t i : storedAt) WriteSummaryJson(w, generated->GetSummary(i).get());
  };
  // The report's first line counts, the lines under it say why a taxpayer
  // failed; kqhost's own list of failures follows, grouped by cause.
  if (!report.empty()) r.text += "The module's report: " + ReportText(reportLines) + "\n";
  r.text += "Generated and stored " + Counted(storedCount, "settlement") + " for month " + month + ".\n";
  if (!failures.empty()) {
    const std::string failed = FailuresText(failures, "settlement");
    r.text += failed;
    // The database's own words, which the module's lines do not carry; the
    // last failed statement's only, so it is not given to any taxpayer.
    if (const std::string db = session.Database().LastErrorText(); !db.empty())
      r.text += "The database's last error: " + OneLine(db) + "\n";
    // The cause is the document's failure, not the last taxpayer listed.
    RecordFailure(kCodeRefused, FirstLine(failed));
  }
  if (const std::string note = session.MonthNote(); !note.empty()) r.text += note + "\n";
  if (!failures.empty() || !r.json["refused"].empty()) r.status = kExitFailure;
  return r;
}

SettleResult List(ModuleSession& session, const ListFilter& filter) {
  IJWRYNDSBTaxManager* manager = session.TaxManager();
  if (!manager) return Exited(session.status());
  Ref<IJWRYNDSBQueryCondition> condition = manager->NewQueryCondition();
  const std::pair<const char*, const std::string*> fields[] = {
      {"BBLB", &filter.bblb}, {"XM", &filter.xm}, {"ZZLX", &filter.zzlx}, {"ZZHM", &filter.zzhm},
      {"GJ", &filter.gj},     {"QSRQ", &filter.from}, {"ZZRQ", &filter.to}};
  bool filtered = false;
  for (const auto& [field, value] : fields) {
    if (value->empty()) continue;
    condition->SetPropTextByName(field, *value);
    filtered = true;
  }
  Ref<IJWRYNDSBTaxSummaryItems> summaries;
  if (!LoadSummaries(session, filtered ? condition.get() : nullptr, summaries)) return Exited(session.status());
  if (!filter.nsrid.empty()) {
    summaries = summaries->SelectByNSRID(filter.nsrid);
    if (!summaries) summaries = manager->NewSummaryItems();
    filtered = true;
  }
  SettleResult r;
  r.list = [summaries](JsonWriter& w) {
    for (int32_t i = 0; i < summaries->GetCount(); ++i) WriteSummaryJson(w, summaries->GetSummary(i).get());
  };
  if (session.options().json) return r;
  auto table = std::make_shared<TextTable>(SummaryTable());
  for (int32_t i = 0; i < summaries->GetCount(); ++i) AddSummary(*table, summaries->GetSummary(i).get());
  if (!table->empty()) r.text = table->Render();
  r.table = table;
  r.text += Counted(summaries->GetCount(), "settlement") + ".\n";
  if (!filtered)
    if (const std::string note = session.MonthNote(); !note.empty()) r.text += note + "\n";
  return r;
}

SettleResult Show(ModuleSession& session, const std::string& wyid) {
  Ref<IJWRYNDSBTaxSummaryItem> summary;
  if (int status = LoadSummary(session, wyid, summary); status != kExitOk) return Exited(status);
  SettleResult r;
  r.json = SummaryJson(summary.get());
  r.listKey = "rows";
  r.list = [summary](JsonWriter& w) {
    for (const Ref<IJWRYNDSBTaxDetailItem>& row : Rows(summary.get())) WriteObjectJson(w, row.get());
  };
  const auto rows = Rows(summary.get());
  r.json["totals"] = TotalsJson(YearTotals(rows));
  r.text = "Settlement " + wyid + " of " + TaxpayerId(summary.get()) + " " + TaxpayerName(summary.get()) +
           ", tax year " + summary->GetSBND() + ", month " + summary->GetSDYF() + ", category " +
           summary->GetBBLB() + (summary->GetIsDeclared() ? ", declared" : "") + "\n" + RowsTable(rows, true);
  return r;
}

SettleResult Set(ModuleSession& session, const std::string& wyid, const std::string& month,
                 const std::vector<std::string>& assignments, bool check) {
  std::vector<std::pair<std::string, std::string>> values;
  for (const std::string& assignment : assignments) {
    const size_t eq = assignment.find('=');
    if (eq == std::string::npos || eq == 0)
      return Exited(UsageError("settle set", "'" + assignment + "' is not FIELD=VALUE"));
    const std::string field = assignment.substr(0, eq);
    if (FieldUse use = FieldUseOf(field); use != FieldUse::Settable)
      return Exited(UsageError("settle set", RefusedFieldText(field, use)));
    values.emplace_back(field, assignment.substr(eq + 1));
  }
  IJWRYNDSBTaxManager* manager = session.TaxManager();
  if (!manager) return Exited(session.status());

  // The write lock from the read to the save: a second clerk's edit waits.
  CommandTransaction transaction(session);
  if (!transaction.Begin()) return Exited(session.status());
  Ref<IJWRYNDSBTaxSummaryItem> summary;
  if (int status = LoadSummary(session, wyid, summary); status != kExitOk) return Exited(status);
  Ref<IJWRYNDSBTaxDetailItem> row = RowOfMonth(summary.get(), month);
  if (!row) return Exited(UsageError("settle set", "settlement " + wyid + " has no row " + month));
  if (int status = RefuseDeclared(session, summary.get(), "changed"); status != kExitOk) return Exited(status);
  for (const auto& [field, value] : values) {
    try {
      row->SetPropTextByName(field, value);
    } catch (const std::exception& e) {
      return Exited(UsageError("settle set", "bad value '" + value + "' for " + field + ": " + e.what()));
    }
  }
  row->SetIsChanged(true);
  // The bonus formulas take the taxpayer's wage item of the declaration
  // month as companion, as generation does; without one the module leaves
  // the bonus row as it is.
  bool computed = false;
  if (row->GetXHBS() != 12) {
    computed = row->CalcTax(0, nullptr) == 0;
  } else if (Ref<ITaxItem> companion = summary->GetWageItemByMonth(row->GetSDYF())) {
    computed = row->CalcTax(0, companion.get()) == 0;
  }
  // The edited row is checked as the host's form checks it before saving.
  std::string field, message;
  if (check && !summary->CheckRow(row.get(), field, message))
    return Exited(session.Failed("the edited row breaks a filing rule; nothing was saved", kErrBusiness,
                          FailedCheckText(field, message)));

  std::string report;
  if (int status = SaveSummary(session, summary.get(), kSaveUpdate, "could not save the settlement", report);
      status != kExitOk)
    return Exited(status);
  // Saved when the module says it saved the settlement and the row read
  // back is the row computed.
  if (ReportedSuccesses(report) < 1) return Exited(NotDone(session, summary.get(), "stored", report));
  // The save leaves the row as it stores it (amounts to their stored
  // decimals): that is what the table must now hold.
  const nlohmann::json intended = ObjectJson(row.get());

  // What was stored is what is printed: the row read back.
  Ref<IJWRYNDSBTaxSummaryItem> saved;
  if (int status = LoadSummary(session, wyid, saved); status != kExitOk) return Exited(status);
  Ref<IJWRYNDSBTaxDetailItem> stored = RowOfMonth(saved.get(), month);
  if (!stored) return Exited(NotDone(session, summary.get(), "stored", report));
  const nlohmann::json storedJson = ObjectJson(stored.get());
  std::string differs;
  for (const auto& [name, value] : intended.items())
    if (!Among(name, kInternalFields) && (!storedJson.contains(name) || storedJson[name] != value))
      differs += (differs.empty() ? "" : ", ") + name + " " + value.dump() + " stored as " +
                 (storedJson.contains(name) ? storedJson[name].dump() : "nothing");
  if (!differs.empty())
    return Exited(session.Failed("the settlement " + wyid + " was stored otherwise than computed; nothing was saved",
                                 kErrBusiness, differs));
  if (!transaction.Commit()) return Exited(session.status());
  SettleResult r;
  r.json = {{"WYID", wyid}, {"row", storedJson}, {"computed", computed}, {"report", {{"text", report}}}};
  r.text = RowsTable({stored}, false);
  if (!computed) r.text += "The row's tax was not recomputed (its tax-burden mode and formula give none).\n";
  r.text += "Saved settlement " + wyid + ": " + report + "\n";
  return r;
}

SettleResult Check(ModuleSession& session, const std::string& wyid) {
  Ref<IJWRYNDSBTaxSummaryItem> summary;
  if (int status = LoadSummary(session, wyid, summary); status != kExitOk) return Exited(status);
  SettleResult r;
  r.json = {{"WYID", wyid}, {"passed", true}, {"rows", nlohmann::json::array()}};
  int failed = 0;
  for (const Ref<IJWRYNDSBTaxDetailItem>& row : Rows(summary.get())) {
    std::string field, message;
    const bool passed = summary->CheckRow(row.get(), field, message);
    r.json["rows"].push_back({{"XHBS", row->GetXHBS()}, {"MXSDYF", row->GetMXSDYF()}, {"SDXM", row->GetSDXM()},
                              {"passed", passed}, {"field", field}, {"message", SafeText(message)}});
    if (!passed) {
      ++failed;
      r.text += row->GetMXSDYF() + " " + row->GetSDXM() + ": " + FailedCheckText(field, message) + "\n";
    }
  }
  r.json["passed"] = failed == 0;
  r.text += failed == 0 ? "Every row passes.\n" : Counted(failed, "row") + " fail.\n";
  if (failed > 0) r.status = kExitFailure;
  return r;
}

bool FailingRows(ModuleSession& session, const std::string& month, std::vector<std::string>& failing) {
  failing.clear();
  IJWRYNDSBTaxManager* manager = session.TaxManager();
  if (!manager) return false;
  Ref<IJWRYNDSBQueryCondition> condition;
  if (month != session.CurrentMonth()) {
    condition = manager->NewQueryCondition();
    condition->SetQSRQ(month);
    condition->SetZZRQ(month);
  }
  Ref<IJWRYNDSBTaxSummaryItems> summaries;
  if (!LoadSummaries(session, condition.get(), summaries)) return false;
  for (int32_t i = 0; i < summaries->GetCount(); ++i) {
    Ref<IJWRYNDSBTaxSummaryItem> summary = summaries->GetSummary(i);
    for (const Ref<IJWRYNDSBTaxDetailItem>& row : Rows(summary.get())) {
      std::string field, message;
      if (summary->CheckRow(row.get(), field, message)) continue;
      failing.push_back(summary->GetWYID() + " " + TaxpayerId(summary.get()) + " " + row->GetMXSDYF() + " " +
                        row->GetSDXM() + ": " + SafeText(FailedCheckText(field, message)));
    }
  }
  return true;
}

SettleResult Delete(ModuleSession& session, const std::string& wyid) {
  if (!session.TaxManager()) return Exited(session.status());
  CommandTransaction transaction(session);
  if (!transaction.Begin()) return Exited(session.status());
  Ref<IJWRYNDSBTaxSummaryItem> summary;
  if (int status = LoadSummary(session, wyid, summary); status != kExitOk) return Exited(status);
  if (int status = RefuseDeclared(session, summary.get(), "deleted"); status != kExitOk) return Exited(status);
  std::string report;
  if (int status = SaveSummary(session, summary.get(), kSaveDelete, "could not delete the settlement", report);
      status != kExitOk)
    return Exited(status);
  // Deleted is what the settlements now say.
  Ref<IJWRYNDSBTaxSummaryItem> left;
  if (int status = FindSummary(session, wyid, left); status != kExitOk) return Exited(status);
  if (left) return Exited(NotDone(session, summary.get(), "deleted", report));
  if (!transaction.Commit()) return Exited(session.status());
  SettleResult r;
  r.json = {{"WYID", wyid}, {"NSRID", SafeText(TaxpayerId(summary.get()))}, {"report", {{"text", report}}}};
  r.text = "Deleted settlement " + wyid + " of " + TaxpayerId(summary.get()) + " " + TaxpayerName(summary.get()) +
           ": " + report + "\n";
  return r;
}

SettleResult Months(ModuleSession& session) {
  std::vector<std::string> months;
  if (!ValidMonths(session, months)) return Exited(session.status());
  // The module lists the current month always; the table says which months
  // hold settlements.
  host::DBResult counts;
  std::string error;
  if (!session.Database().Select("SELECT SDYF, COUNT(*) FROM JWRYNDSBHZB WHERE KJYWRID = ? GROUP BY SDYF",
                                 {static_cast<int64_t>(session.AgentId())}, counts, &error))
    return Exited(session.HostFailure("could not read the stored settlements", error));
  std::map<std::string, int64_t> held;
  for (const std::vector<host::DBCell>& row : counts.rows) held[row[0].text] = row[1].integer;
  const std::string current = session.CurrentMonth();
  SettleResult r;
  r.json = nlohmann::json::array();
  auto table = std::make_shared<TextTable>(
      std::vector<TextTable::Column>{{"month"}, {"settlements", Align::Right}, {"current"}});
  long long withSettlements = 0;
  for (const std::string& m : months) {
    const int64_t n = held.count(m) ? held[m] : 0;
    withSettlements += n > 0 ? 1 : 0;
    r.json.push_back({{"month", m}, {"settlements", n}, {"current", m == current}});
    table->AddRow({m, std::to_string(n), m == current ? "yes" : ""});
  }
  r.table = table;
  r.text = table->Render() + Counted(withSettlements, "month") + " with settlements" +
           (held.count(current) ? "" : "; the current month " + current + " has none yet") + ".\n";
  return r;
}

}  // namespace kq::app
