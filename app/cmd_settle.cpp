// kqhost settle: the settlement data manager of the module, driven the way
// the host's forms drive it.
#include "app/cmd_settle.h"

#include <fstream>
#include <iostream>
#include <sstream>

#include "app/commands.h"
#include "app/progress_bar.h"
#include "platform/codepage.h"

namespace kq::app {
namespace {

// The row check's message; a row with wage data but no wage return of its
// month fails without one.
std::string FailedCheckText(const std::string& message) {
  return message.empty() ? "no wage return of this month to compare with" : message;
}

constexpr const char* kHelp =
    "usage: kqhost [global options] settle ACTION [arguments]\n"
    "\n"
    "The annual settlements of the current agent and tax month (--month).\n"
    "\n"
    "  candidates                  taxpayers who still lack an annual settlement\n"
    "  generate [--nsrid ID ...] [--older]\n"
    "                              generates and saves the settlements of the\n"
    "                              taxpayers (default: every candidate); rows are\n"
    "                              computed unless --older\n"
    "  list [--bblb C] [--xm NAME] [--zzlx C] [--zzhm NO] [--gj C]\n"
    "       [--from yyyymm] [--to yyyymm]\n"
    "                              the settlements (default: the current month)\n"
    "  show WYID                   one settlement with its thirteen rows\n"
    "  set WYID MONTH FIELD=VALUE ... [--no-check]\n"
    "                              edits the row of MONTH (yyyymm, 1-12 or bonus),\n"
    "                              recomputes its tax, checks it against the\n"
    "                              filing rules (unless --no-check) and saves\n"
    "                              the settlement\n"
    "  check WYID                  checks every row against the filing rules\n"
    "  delete WYID                 deletes the settlement and its rows\n"
    "  months                      the months with settlements, newest first\n"
    "\n"
    "Results print the module's result report; failures its code and message.\n";

ActionResult Usage(const std::string& message) {
  ActionResult r;
  r.status = kExitUsage;
  r.message = message;
  return r;
}

ActionResult Failed(int code, const std::string& message) {
  ActionResult r;
  r.status = kExitFailure;
  r.code = code;
  r.message = message;
  return r;
}

ActionResult ModuleFailure(IJWRYNDSBTaxManager* manager) {
  Ref<IErrorInfo> e = manager->LastError();
  return Failed(e->GetErrorCode(), e->GetErrorMessage());
}

// The text of a result report file (the ANSI code page).
std::string ReadReport(const std::string& file) {
  std::ifstream in(file, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return platform::GbkToUtf8(text.str());
}

// What the last save reported: the report's text and file.
void AddReport(IJWRYNDSBTaxManager* manager, ActionResult& r) {
  Ref<IErrorInfo> e = manager->LastError();
  if (e->GetErrorCode() != kErrReportFile) return;
  const std::string file = e->GetErrorMessage();
  const std::string report = ReadReport(file);
  r.json["report"] = {{"file", file}, {"text", report}};
  r.text += report + "\n";
  // A report that names failures is a failure of the action.
  if (report.find("失败") != std::string::npos) r.status = kExitFailure;
}

nlohmann::json ObjectJson(IBusinessObject* object) {
  nlohmann::json j = nlohmann::json::object();
  for (int32_t i = 0; i < object->GetPropCount(); ++i) j[object->GetPropName(i)] = object->GetPropText(i);
  return j;
}

nlohmann::json SummaryJson(IJWRYNDSBTaxSummaryItem* summary) {
  nlohmann::json j = ObjectJson(summary);
  Ref<INsrItem> taxpayer = summary->GetTaxpayer();
  j["NSRID"] = taxpayer ? taxpayer->NSRID() : "";
  j["XM"] = taxpayer ? taxpayer->XM() : "";
  return j;
}

std::string SummaryLine(IJWRYNDSBTaxSummaryItem* summary) {
  Ref<INsrItem> taxpayer = summary->GetTaxpayer();
  std::ostringstream line;
  line << summary->GetWYID() << "  " << summary->GetSDYF() << "  " << summary->GetBBLB() << "  "
       << summary->GetSBND() << "  " << (taxpayer ? taxpayer->NSRID() + "  " + taxpayer->XM() : "-")
       << (summary->GetIsDeclared() ? "  (declared)" : "");
  return line.str();
}

// The rows in XHBS order.
std::vector<Ref<IJWRYNDSBTaxDetailItem>> Rows(IJWRYNDSBTaxSummaryItem* summary) {
  std::vector<Ref<IJWRYNDSBTaxDetailItem>> rows;
  for (int32_t i = 0; i <= 12; ++i)
    if (Ref<IJWRYNDSBTaxDetailItem> row = summary->GetRow(i)) rows.push_back(row);
  return rows;
}

std::string RowLine(IJWRYNDSBTaxDetailItem* row) {
  std::ostringstream line;
  line << "  " << row->GetPropTextByName("XHBS") << "\t" << row->GetMXSDYF() << "\t" << row->GetSDXM()
       << "\tSRE " << row->GetPropTextByName("SRE") << "\tYNSSDE " << row->GetPropTextByName("YNSSDE") << "\tSL "
       << row->GetPropTextByName("SL") << "\tYNSE " << row->GetPropTextByName("YNSE") << "\tYKJSE "
       << row->GetPropTextByName("YKJSE") << "\tYBTSE " << row->GetPropTextByName("YBTSE");
  return line.str();
}

// The host's register, as the host's forms reach it: through its factory.
Ref<ITaxNsrManager> TaxpayerRegister(host::RunningHost& host) {
  Ref<host::ServiceFactory> factory = host.services().factory;
  if (Ref<IUnknown> running = factory->FindService(ITaxNsrManager::IID)) return QueryRef<ITaxNsrManager>(running);
  void* out = nullptr;
  if (!factory->CreateService(GuidToString(ITaxNsrManager::IID), ITaxNsrManager::IID, &out) || !out) return {};
  return Ref<ITaxNsrManager>::Adopt(static_cast<ITaxNsrManager*>(out));
}

Ref<IProgressView> Progress() { return MakeRef<ProgressBar>(stderr); }

std::string CurrentMonth(host::RunningHost& host) { return host.services().period->CurrentTaxMonth(); }

// The settlement WYID with its rows, loaded with the condition of its own
// declaration month (the default condition when that is the current month,
// so that the manager's caches follow).
ActionResult LoadSummary(host::RunningHost& host, IJWRYNDSBTaxManager* manager, const std::string& wyid,
                         Ref<IJWRYNDSBTaxSummaryItem>& summary) {
  host::DBResult found;
  std::string error;
  if (!host.services().db->Select("SELECT SDYF FROM JWRYNDSBHZB WHERE KJYWRID = ? AND WYID = ?",
                                  {static_cast<int64_t>(host.services().agent->KJYWRID()), wyid}, found, &error))
    return Failed(0, error);
  if (found.rows.empty()) return Failed(0, "no settlement " + wyid);
  Ref<IJWRYNDSBQueryCondition> condition = manager->NewQueryCondition();
  condition->SetQSRQ(found.rows[0][0].text);
  condition->SetZZRQ(found.rows[0][0].text);
  Ref<IJWRYNDSBTaxSummaryItems> summaries;
  if (manager->LoadSummaryObjects(summaries, condition.get(), Progress().get()) != 0) return ModuleFailure(manager);
  summary = summaries->FindByWYID(wyid);
  if (!summary) return Failed(0, "no settlement " + wyid + " with its taxpayer");
  return {};
}

ActionResult Candidates(host::RunningHost& host, IJWRYNDSBTaxManager* manager, std::vector<std::string> args) {
  if (!args.empty()) return Usage("unexpected argument '" + args[0] + "'");
  Ref<INsrItems> taxpayers;
  if (manager->LoadNoRecordNsrItems(taxpayers, CurrentMonth(host), nullptr) != 0) return ModuleFailure(manager);
  ActionResult r;
  r.json = nlohmann::json::array();
  for (int32_t i = 0; i < taxpayers->GetCount(); ++i) {
    Ref<INsrItem> t = taxpayers->GetNsrItem(i);
    r.json.push_back({{"NSRID", t->NSRID()}, {"XM", t->XM()}, {"ZZLX", t->ZZLX()}, {"ZZHM", t->ZZHM()},
                      {"GJ", t->GJ()}});
    r.text += t->NSRID() + "  " + t->XM() + "\n";
  }
  r.text += std::to_string(taxpayers->GetCount()) + " taxpayers without an annual settlement for " +
            CurrentMonth(host) + ".\n";
  return r;
}

ActionResult Generate(host::RunningHost& host, IJWRYNDSBTaxManager* manager, std::vector<std::string> args) {
  const bool older = TakeFlag(args, "--older");
  std::vector<std::string> ids;
  std::string id;
  bool missing = false;
  while (TakeValue(args, "--nsrid", id, missing)) ids.push_back(id);
  if (missing) return Usage("--nsrid needs a taxpayer");
  if (!args.empty()) return Usage("unexpected argument '" + args[0] + "'");

  Ref<IProgressView> progress = Progress();
  // The current month's settlements first: generation relies on them.
  Ref<IJWRYNDSBTaxSummaryItems> loaded;
  if (manager->LoadSummaryObjects(loaded, nullptr, progress.get()) != 0) return ModuleFailure(manager);
  Ref<INsrItems> taxpayers;
  if (ids.empty()) {
    if (manager->LoadNoRecordNsrItems(taxpayers, CurrentMonth(host), progress.get()) != 0) return ModuleFailure(manager);
  } else {
    Ref<ITaxNsrManager> reg = TaxpayerRegister(host);
    if (!reg) return Failed(0, "the host has no taxpayer register");
    Ref<INsrItems> agents = reg->AgentTaxpayers();
    taxpayers = reg->NewList();
    for (const std::string& nsrid : ids) {
      const int32_t at = agents->IndexOfNSRID(nsrid);
      if (at < 0) return Failed(0, "no taxpayer " + nsrid + " of the current agent");
      taxpayers->AddNsrItem(agents->GetNsrItem(at).get());
    }
  }
  manager->LastError()->ClearError();
  Ref<IJWRYNDSBTaxSummaryItems> generated;
  const int32_t result = older ? manager->GenerateTaxItemsByNsr(taxpayers.get(), generated, progress.get())
                               : manager->GenerateTaxItemsByNsrNew(taxpayers.get(), generated, progress.get());
  if (result != 0) return ModuleFailure(manager);
  ActionResult r;
  r.json = {{"taxpayers", taxpayers->GetCount()}, {"summaries", nlohmann::json::array()}};
  for (int32_t i = 0; i < generated->GetCount(); ++i) {
    Ref<IJWRYNDSBTaxSummaryItem> s = generated->GetSummary(i);
    r.json["summaries"].push_back(SummaryJson(s.get()));
    r.text += SummaryLine(s.get()) + "\n";
  }
  if (taxpayers->GetCount() == 0) r.text += "No taxpayer to generate a settlement for.\n";
  AddReport(manager, r);
  return r;
}

ActionResult List(host::RunningHost&, IJWRYNDSBTaxManager* manager, std::vector<std::string> args) {
  Ref<IJWRYNDSBQueryCondition> condition = manager->NewQueryCondition();
  const struct {
    const char* option;
    const char* field;
  } filters[] = {{"--bblb", "BBLB"}, {"--xm", "XM"},   {"--zzlx", "ZZLX"}, {"--zzhm", "ZZHM"},
                 {"--gj", "GJ"},     {"--from", "QSRQ"}, {"--to", "ZZRQ"}};
  bool filtered = false;
  for (const auto& f : filters) {
    std::string value;
    bool missing = false;
    if (TakeValue(args, f.option, value, missing)) {
      condition->SetPropTextByName(f.field, value);
      filtered = true;
    }
    if (missing) return Usage(std::string(f.option) + " needs a value");
  }
  if (!args.empty()) return Usage("unexpected argument '" + args[0] + "'");
  Ref<IJWRYNDSBTaxSummaryItems> summaries;
  if (manager->LoadSummaryObjects(summaries, filtered ? condition.get() : nullptr, Progress().get()) != 0)
    return ModuleFailure(manager);
  ActionResult r;
  r.json = nlohmann::json::array();
  for (int32_t i = 0; i < summaries->GetCount(); ++i) {
    Ref<IJWRYNDSBTaxSummaryItem> s = summaries->GetSummary(i);
    r.json.push_back(SummaryJson(s.get()));
    r.text += SummaryLine(s.get()) + "\n";
  }
  r.text += std::to_string(summaries->GetCount()) + " settlements.\n";
  return r;
}

ActionResult TakeWyid(std::vector<std::string>& args, std::string& wyid) {
  if (args.empty()) return Usage("a settlement WYID is needed");
  wyid = args.front();
  args.erase(args.begin());
  return {};
}

ActionResult Show(host::RunningHost& host, IJWRYNDSBTaxManager* manager, std::vector<std::string> args) {
  std::string wyid;
  if (ActionResult u = TakeWyid(args, wyid); u.status != kExitOk) return u;
  if (!args.empty()) return Usage("unexpected argument '" + args[0] + "'");
  Ref<IJWRYNDSBTaxSummaryItem> summary;
  if (ActionResult f = LoadSummary(host, manager, wyid, summary); f.status != kExitOk) return f;
  ActionResult r;
  r.json = SummaryJson(summary.get());
  r.json["rows"] = nlohmann::json::array();
  r.text = SummaryLine(summary.get()) + "\n";
  for (const Ref<IJWRYNDSBTaxDetailItem>& row : Rows(summary.get())) {
    r.json["rows"].push_back(ObjectJson(row.get()));
    r.text += RowLine(row.get()) + "\n";
  }
  return r;
}

// The row that MONTH names: "yyyymm" of a wages and salaries row, its month
// number 1 to 12, or "bonus".
Ref<IJWRYNDSBTaxDetailItem> RowOfMonth(IJWRYNDSBTaxSummaryItem* summary, const std::string& month) {
  if (month == "bonus") return summary->GetRow(12);
  for (int32_t i = 0; i < 12; ++i) {
    Ref<IJWRYNDSBTaxDetailItem> row = summary->GetRow(i);
    if (row && (row->GetMXSDYF() == month || month == std::to_string(i + 1))) return row;
  }
  return {};
}

ActionResult Set(host::RunningHost& host, IJWRYNDSBTaxManager* manager, std::vector<std::string> args) {
  const bool check = !TakeFlag(args, "--no-check");
  std::string wyid;
  if (ActionResult u = TakeWyid(args, wyid); u.status != kExitOk) return u;
  if (args.size() < 2) return Usage("a MONTH and at least one FIELD=VALUE are needed");
  const std::string month = args.front();
  args.erase(args.begin());
  Ref<IJWRYNDSBTaxSummaryItem> summary;
  if (ActionResult f = LoadSummary(host, manager, wyid, summary); f.status != kExitOk) return f;
  Ref<IJWRYNDSBTaxDetailItem> row = RowOfMonth(summary.get(), month);
  if (!row) return Usage("settlement " + wyid + " has no row " + month);
  for (const std::string& assignment : args) {
    const size_t eq = assignment.find('=');
    if (eq == std::string::npos || eq == 0) return Usage("'" + assignment + "' is not FIELD=VALUE");
    const std::string field = assignment.substr(0, eq);
    if (!row->HasProp(field)) return Usage("a row has no field " + field);
    try {
      row->SetPropTextByName(field, assignment.substr(eq + 1));
    } catch (const std::exception& e) {
      return Failed(0, e.what());
    }
  }
  row->SetIsChanged(true);
  // The bonus formulas take the wage item of the bonus month as companion.
  Ref<ITaxItem> companion =
      row->GetXHBS() == 12 ? summary->GetWageItemByMonth(row->GetMXSDYF()) : Ref<ITaxItem>();
  const bool computed = row->CalcTax(0, companion.get()) == 0;
  // The edited row is checked as the host's form checks it before saving.
  std::string field, message;
  if (check && !summary->CheckRow(row.get(), field, message))
    return Failed(kErrBusiness, (field.empty() ? "" : "[" + field + "] ") +
                                    FailedCheckText(message));

  Ref<IJWRYNDSBTaxSummaryItems> batch = manager->NewSummaryItems();
  batch->Add(summary.get());
  if (manager->SaveSummaryItems(batch.get(), kSaveUpdate, Progress().get()) != 0) return ModuleFailure(manager);
  ActionResult r;
  r.json = {{"row", ObjectJson(row.get())}, {"computed", computed}};
  r.text = RowLine(row.get()) + "\n";
  if (!computed) r.text += "The row's tax could not be computed with its tax-burden mode and formula.\n";
  AddReport(manager, r);
  return r;
}

ActionResult Check(host::RunningHost& host, IJWRYNDSBTaxManager* manager, std::vector<std::string> args) {
  std::string wyid;
  if (ActionResult u = TakeWyid(args, wyid); u.status != kExitOk) return u;
  if (!args.empty()) return Usage("unexpected argument '" + args[0] + "'");
  Ref<IJWRYNDSBTaxSummaryItem> summary;
  if (ActionResult f = LoadSummary(host, manager, wyid, summary); f.status != kExitOk) return f;
  ActionResult r;
  r.json = {{"WYID", wyid}, {"passed", true}, {"rows", nlohmann::json::array()}};
  int failed = 0;
  for (const Ref<IJWRYNDSBTaxDetailItem>& row : Rows(summary.get())) {
    std::string field, message;
    const bool passed = summary->CheckRow(row.get(), field, message);
    r.json["rows"].push_back({{"XHBS", row->GetXHBS()}, {"MXSDYF", row->GetMXSDYF()}, {"SDXM", row->GetSDXM()},
                              {"passed", passed}, {"field", field}, {"message", message}});
    if (!passed) {
      ++failed;
      r.text += row->GetMXSDYF() + " " + row->GetSDXM() + (field.empty() ? "" : " [" + field + "]") + ": " +
                FailedCheckText(message) + "\n";
    }
  }
  r.json["passed"] = failed == 0;
  r.text += failed == 0 ? "Every row passes.\n" : std::to_string(failed) + " rows fail.\n";
  if (failed > 0) r.status = kExitFailure;
  return r;
}

ActionResult Delete(host::RunningHost& host, IJWRYNDSBTaxManager* manager, std::vector<std::string> args) {
  std::string wyid;
  if (ActionResult u = TakeWyid(args, wyid); u.status != kExitOk) return u;
  if (!args.empty()) return Usage("unexpected argument '" + args[0] + "'");
  Ref<IJWRYNDSBTaxSummaryItem> summary;
  if (ActionResult f = LoadSummary(host, manager, wyid, summary); f.status != kExitOk) return f;
  Ref<IJWRYNDSBTaxSummaryItems> batch = manager->NewSummaryItems();
  batch->Add(summary.get());
  if (manager->SaveSummaryItems(batch.get(), kSaveDelete, Progress().get()) != 0) return ModuleFailure(manager);
  ActionResult r;
  r.json = nlohmann::json::object();
  AddReport(manager, r);
  return r;
}

ActionResult Months(host::RunningHost&, IJWRYNDSBTaxManager* manager, std::vector<std::string> args) {
  if (!args.empty()) return Usage("unexpected argument '" + args[0] + "'");
  manager->LastError()->ClearError();
  const std::string text = manager->ValidSDYF();
  if (manager->LastError()->GetErrorCode() != 0) return ModuleFailure(manager);
  ActionResult r;
  r.json = nlohmann::json::array();
  std::istringstream lines(text);
  for (std::string line; std::getline(lines, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty()) continue;
    r.json.push_back(line);
    r.text += line + "\n";
  }
  return r;
}

int RunSettle(const GlobalOptions& options, std::vector<std::string> args) {
  if (args.empty()) return UsageError("an action is needed", kSettleCommand);
  const std::string action = args.front();
  args.erase(args.begin());
  HostSession session(options);
  host::RunningHost& host = session.host();
  if (!host.services().db) return Failure(options, 0, host.services().dbError);
  host::ModuleLoader module(host);
  std::string error;
  if (!module.Load(ModuleLibrary(options), error)) return Failure(options, 0, error);
  ActionResult r;
  {
    Ref<IJWRYNDSBTaxManager> manager = CreateTaxManager(module, error);
    if (!manager) return Failure(options, 0, error);
    r = RunSettleAction(host, manager.get(), action, std::move(args));
  }
  module.Unload();
  if (r.status == kExitUsage) return UsageError(r.message, kSettleCommand);
  if (r.status == kExitFailure && !r.message.empty()) return Failure(options, r.code, r.message);
  Print(options, r.json, r.text);
  return r.status;
}

}  // namespace

Ref<IJWRYNDSBTaxManager> CreateTaxManager(host::ModuleLoader& module, std::string& error) {
  const ServiceClass* cls = module.GetServiceClass(GuidToString(IJWRYNDSBTaxManager::IID), error);
  if (!cls) return {};
  Ref<IUnknown> instance = Ref<IUnknown>::Adopt(cls->Create());
  Ref<IJWRYNDSBTaxManager> manager = QueryRef<IJWRYNDSBTaxManager>(instance);
  if (!manager) error = "the module made no settlement data manager";
  return manager;
}

ActionResult RunSettleAction(host::RunningHost& host, IJWRYNDSBTaxManager* manager, const std::string& action,
                             std::vector<std::string> args) {
  using Action = ActionResult (*)(host::RunningHost&, IJWRYNDSBTaxManager*, std::vector<std::string>);
  const struct {
    const char* name;
    Action run;
  } actions[] = {{"candidates", &Candidates}, {"generate", &Generate}, {"list", &List},     {"show", &Show},
                 {"set", &Set},               {"check", &Check},       {"delete", &Delete}, {"months", &Months}};
  for (const auto& a : actions)
    if (action == a.name) return a.run(host, manager, std::move(args));
  return Usage("unknown action '" + action + "'");
}

bool RunDemoSettlement(host::ModuleLoader& module, nlohmann::json& json, std::string& text, std::string& error) {
  host::RunningHost& host = module.host();
  nlohmann::json loaded;
  if (!LoadSampleYear(host, loaded, error)) return false;
  json["imported"] = loaded;
  text += "    imported the sample year: " + std::to_string(loaded["taxpayers.csv"].get<int>()) + " taxpayers, " +
          std::to_string(loaded["wages.csv"].get<int>()) + " wage and " +
          std::to_string(loaded["bonus.csv"].get<int>()) + " bonus returns\n";
  Ref<IJWRYNDSBTaxManager> manager = CreateTaxManager(module, error);
  if (!manager) return false;
  auto step = [&](const char* name, std::vector<std::string> args) {
    ActionResult r = RunSettleAction(host, manager.get(), name, std::move(args));
    if (r.status != kExitOk) error = r.message.empty() ? r.text : r.message;
    json[name] = r.json;
    return r;
  };
  ActionResult generated = step("generate", {});
  if (generated.status != kExitOk) return false;
  text += "    generated " + std::to_string(generated.json["summaries"].size()) + " annual settlements (month " +
          CurrentMonth(host) + "): " + generated.json["report"]["text"].get<std::string>() + "\n";
  // Søren Ødegaard's June was withheld 300 short; he paid it himself.
  std::string wyid;
  for (const nlohmann::json& s : generated.json["summaries"])
    if (s["NSRID"] == "N1008") wyid = s["WYID"];
  if (wyid.empty()) {
    error = "the sample's settlement of N1008 was not generated";
    return false;
  }
  ActionResult edited = step("set", {wyid, "201306", "YZJSE=300"});
  if (edited.status != kExitOk) return false;
  text += "    edited " + wyid + " June 2013 (YZJSE 300, paid by the taxpayer), checked and saved: " +
          edited.json["report"]["text"].get<std::string>() + "\n";
  ActionResult checked = step("check", {wyid});
  if (checked.status != kExitOk) return false;
  text += "    checked " + wyid + ": every row passes\n";
  return true;
}

const Command kSettleCommand = {"settle", "the annual settlements: candidates, generate, list, show, set, check, "
                                "delete, months", kHelp, &RunSettle};

}  // namespace kq::app
