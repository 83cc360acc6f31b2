// kqhost demo: a fresh folder with a working folder and a database, the
// module loaded the way the host loads it, the sample year settled: its
// settlements generated, one row edited, checked and saved; then the month
// declared to the bureau simulator and what it received.
#include <filesystem>
#include <iostream>
#include <sstream>

#include "app/commands.h"
#include "app/declaration.h"
#include "app/module_session.h"
#include "app/output.h"
#include "app/sample_year.h"
#include "app/settlement.h"
#include "app/demo_correction.h"
#include "app/demo_reports.h"
#include "app/demo_payment.h"
#include "bureau/bureau_control.h"
#include "host/schema.h"
#include "kq/base/format.h"

namespace kq::app {
namespace fs = std::filesystem;
namespace {

// The default folder; .gitignore names it.
constexpr const char* kDefaultOut = "kq-demo";

// Pairs the name shown in the report with the identifier used for the lookup.
struct ServiceKey {
  const char* name;
  Guid iid;
};
// The lookup goes by iid alone, so the name affects just the "service" value in the JSON. The
// order here is the order of the report, and the first missing entry supplies the error message.
const ServiceKey kServices[] = {
    {"TJWRYNDSBTaxManager", IJWRYNDSBTaxManager::IID},
    {"TJWRYNDSBDeclareManager", IJWRYNDSBDeclareManager::IID},
    {"TJWRYNDSBTaxPayManager", IJWRYNDSBTaxPayManager::IID},
};

// An absent path is usable because RunDemo creates it. A plain file or a folder with content is
// refused, so the demo does not mix with existing data. If the existence test itself fails, it
// reads as absent, and creating the folder then reports the cause.
bool IsUsableFolder(const fs::path& dir) {
  std::error_code ec;
  if (!fs::exists(dir, ec)) return true;
  return fs::is_directory(dir, ec) && fs::is_empty(dir, ec);
}

// The three service classes the module registered; false when one lacks.
bool ListServices(ModuleSession& session, nlohmann::json& services, std::ostringstream& text,
                  std::string& missing) {
  // Set to an array explicitly, so the value is a JSON list from the start and not null.
  services = nlohmann::json::array();
  for (const ServiceKey& s : kServices) {
    const std::string key = GuidToString(s.iid);
    std::string message;
    const ServiceClass* cls = session.Module().GetServiceClass(key, message);
    // Both the class and its name may be null, and a std::string must not be built from a null
    // pointer.
    const std::string className = cls && cls->className ? cls->className : "";
    services.push_back(
        {{"key", key}, {"service", s.name}, {"found", cls != nullptr}, {"class", className}, {"message", message}});
    text << "    " << key << "  " << (cls ? className : "missing: " + message) << "\n";
    // Keeps the first failure but lets the loop go on, so the report still shows the state of each
    // service. The key stands in for an empty message, because an empty "missing" is what the
    // return below takes as success.
    if (!cls && missing.empty()) missing = message.empty() ? key + " missing" : message;
  }
  return missing.empty();
}

// The sample year settled; false with the failure printed.
bool Settle(ModuleSession& session, nlohmann::json& json, std::ostringstream& text) {
  // The steps build on each other: the settlements made here hold the row edited next, and the
  // check then runs on the edited settlement. Each step stores its JSON before its status is
  // tested.
  const SettleResult generated = Generate(session, {}, false);
  json["generate"] = generated.WholeJson();
  if (generated.status != kExitOk) return false;
  text << "    generated " << Counted(static_cast<long long>(json["generate"]["summaries"].size()), "settlement")
       << " (month " << session.CurrentMonth() << "): " << json["generate"]["report"]["text"].get<std::string>()
       << "\n";
  // Søren Ødegaard's June was withheld 300 short; he paid it himself.
  std::string wyid;
  // The generated WYID is not known in advance, so it is looked up by taxpayer. The loop has no
  // break: with several matches the last one counts.
  for (const nlohmann::json& s : json["generate"]["summaries"])
    if (s["NSRID"] == "N1008") wyid = s["WYID"];
  // An empty WYID would leave the edit without a target. The failure is reported through the
  // session, whose status RunDemo consults when this function returns false.
  if (wyid.empty()) {
    session.HostFailure("the sample's settlement of N1008 was not generated");
    return false;
  }
  // The month and the amount belong to the sample data, so a change of the sample's year or of
  // taxpayer N1008 has to be matched here.
  SettleResult edited = Set(session, wyid, "201306", {"YZJSE=300"}, true);
  json["set"] = edited.json;
  if (edited.status != kExitOk) return false;
  text << "    edited " << wyid << " June 2013 (YZJSE 300, paid by the taxpayer), checked and saved: "
       << edited.json["report"]["text"].get<std::string>() << "\n";
  // Checks the settlement again after the edit. DeclareMonth later sends without force, and rows
  // that break a filing rule would stop it there.
  SettleResult checked = Check(session, wyid);
  json["check"] = checked.json;
  if (checked.status != kExitOk) {
    session.HostFailure("the edited settlement " + wyid + " breaks a filing rule", checked.text);
    return false;
  }
  text << "    checked " << wyid << ": every row passes\n";
  return true;
}

// The month's declarations generated and sent, and what the bureau received;
// false with the failure printed.
bool DeclareMonth(ModuleSession& session, nlohmann::json& json, std::ostringstream& text) {
  // The empty month stands for the current tax month, the same one named explicitly in the send
  // below; both calls must concern one month or the send would miss what was generated.
  const SettleResult generated = GenerateDeclarations(session, "");
  json["generate"] = generated.WholeJson();
  if (generated.status != kExitOk) return false;
  text << "    generated " << Counted(static_cast<long long>(json["generate"]["declarations"].size()), "declaration")
       << " of month " << session.CurrentMonth() << " (one per report category)\n";
  // The empty serial list makes the month the selection, and the force argument is left at its
  // default.
  const SettleResult sent = SendDeclarations(session, session.CurrentMonth(), {});
  json["send"] = sent.WholeJson();
  if (sent.status != kExitOk) return false;
  for (const nlohmann::json& d : json["send"]["declarations"])
    text << "    sent " << d["WYSBH"].get<std::string>() << " (" << d["BBMC"].get<std::string>()
         << "): " << d["status"].get<std::string>() << "\n";

  std::string url, error, raw;
  std::vector<bureau::HeldDeclaration> held;
  // The order matters: Url fills in the address that FetchDeclarations then uses, and the second
  // call is skipped when the first fails. Both write to the same error, so the message fits
  // whichever failed.
  if (!session.Bureau().Url(url, error) || !bureau::FetchDeclarations(url, held, &raw, &error)) {
    session.HostFailure("cannot read what the bureau received", error);
    return false;
  }
  // The reply is kept in two forms: raw goes into the JSON output as received, while the parsed
  // list feeds the text lines below.
  json["bureau"] = nlohmann::json::parse(raw);
  for (const bureau::HeldDeclaration& h : held)
    text << "    the bureau received " << h.WYSBH << ": " << Counted(h.taxpayers, "taxpayer") << ", "
         << Counted(h.rows, "row") << ", tax " << FormatAmount(Currency::FromRaw(h.tax)) << ", "
         << (h.accepted ? "every check passed" : "a check failed") << "\n";
  return true;
}

// Runs the steps in a fixed order, each relying on what the one before left in the database. Text
// and JSON are built side by side, and the first step that fails ends the run with a nonzero
// status.
int RunDemo(const GlobalOptions& global, const std::string& out) {
  if (!IsUsableFolder(out)) return UsageError("demo", "'" + out + "' exists and is not an empty folder");
  // Made absolute once, so the paths derived from it and shown to the user do not depend on the
  // current directory.
  const fs::path dir = fs::absolute(out);
  std::error_code ec;
  // Creates the demo folder and its working folder in one call; the database file is placed next
  // to the working folder.
  fs::create_directories(dir / "work", ec);
  if (ec) return Failure(global, "cannot make " + (dir / "work").string(), 0, ec.message());

  // A copy is changed, so the caller's options stay as parsed. The database and working folder are
  // replaced by paths inside the demo folder, while a month given by the user is kept.
  GlobalOptions options = global;
  options.db = (dir / "kq.db").string();
  options.work = (dir / "work").string();
  if (options.month.empty()) options.month = kSampleMonth;
  ModuleSession session(options, "demo", DatabaseUse::Create);
  if (int status = session.Start(); status != kExitOk) return status;
  // The sample first: the settlement data manager takes the agent's
  // taxpayers when it is made.
  nlohmann::json loaded;
  std::string note, error;
  if (!LoadSampleYear(session, loaded, note, error)) return session.HostFailure("cannot load the sample year", error);
  // Asked for after the sample is loaded, and not earlier, for the reason given above: made too
  // soon, the manager would not know the imported taxpayers.
  if (!session.TaxManager()) return session.status();

  std::ostringstream text;
  text << "Demo in " << dir.string() << "\n"
       << "  database  " << options.db << " (" << Counted(host::TableNames(session.Host()).size(), "table") << ", "
       << Counted(host::IndexNames(session.Host()).size(), "index", "indexes") << ")\n"
       << "  working   " << options.work << "\n"
       << "  module    " << session.ModulePath() << "\n"
       << "  services registered by the module:\n";
  nlohmann::json summary = {{"out", dir.string()}, {"db", options.db}, {"work", options.work},
                            {"module", session.ModulePath()}};
  nlohmann::json services;
  std::string missing;
  const bool found = ListServices(session, services, text, missing);
  summary["services"] = services;
  if (!found) {
    // Shows how far the run got before the error. With JSON output this text is withheld, so that
    // plain lines do not get into the stream.
    if (!options.json) std::cout << text.str();
    return session.HostFailure("the module lacks a service", missing);
  }

  summary["imported"] = loaded;
  // The counts are stored under the names of the sample's CSV files, which therefore have to match
  // what LoadSampleYear writes.
  text << "  settlement:\n    imported the sample year: " << Counted(loaded["taxpayers.csv"].get<int>(), "taxpayer")
       << ", " << Counted(loaded["wages.csv"].get<int>(), "wage return") << " and "
       << Counted(loaded["bonus.csv"].get<int>(), "bonus return") << "\n";
  nlohmann::json settlement;
  const bool settled = Settle(session, settlement, text);
  summary["settlement"] = settlement;
  if (!settled) {
    if (!options.json) std::cout << text.str();
    // A step can fail through a returned result without the session recording it. The fallback
    // makes sure such a failure does not end with exit code 0. The later steps use the same rule.
    return session.status() != kExitOk ? session.status() : kExitFailure;
  }
  text << "  declaration:\n";
  nlohmann::json declaration;
  // Declarations are built from the month's settlements, so this has to follow Settle.
  const bool declared = DeclareMonth(session, declaration, text);
  summary["declaration"] = declaration;
  if (!declared) {
    if (!options.json) std::cout << text.str();
    return session.status() != kExitOk ? session.status() : kExitFailure;
  }
  text << "  feedback and amendment:\n";
  nlohmann::json correction;
  // Needs the declarations to have been sent, since feedback is the bureau's answer to them.
  const bool corrected = FeedbackAndAmend(session, correction, text);
  summary["correction"] = correction;
  if (!corrected) {
    if (!options.json) std::cout << text.str();
    return session.status() != kExitOk ? session.status() : kExitFailure;
  }
  text << "  payment:\n";
  nlohmann::json payment;
  const bool paid = PayMonth(session, payment, text);
  summary["payment"] = payment;
  if (!paid) {
    if (!options.json) std::cout << text.str();
    return session.status() != kExitOk ? session.status() : kExitFailure;
  }
  text << "  reports in " << (dir / "reports").string() << ":\n";
  nlohmann::json reports;
  // Comes last, after the payment step; the workbooks go to a folder inside the demo's own.
  const bool reported = WriteDemoReports(session, dir / "reports", reports, text);
  summary["reports"] = reports;
  if (!reported) {
    if (!options.json) std::cout << text.str();
    return session.status() != kExitOk ? session.status() : kExitFailure;
  }
  // Uses the changed copy of the options, and is the one place where the JSON summary is printed.
  Print(options, summary, text.str());
  return kExitOk;
}

}  // namespace

CommandSetup AddDemoCommand(CLI::App& root, const GlobalOptions& global) {
  CLI::App* sub = root.add_subcommand(
      "demo", "a fresh folder: init, the sample year, the module loaded as a host loads it, generate, edit, check, save, "
      "declare, feedback, amend one person's month, declare the amendment, its feedback");
  // Holds the default before the option is added, because capture_default_str takes the text for
  // the help from the current value.
  auto out = std::make_shared<std::string>(kDefaultOut);
  sub->add_option("--out", *out, "the folder to make (it must be empty or absent)")->capture_default_str();
  sub->footer(
      "Makes the folder with a working folder and a database, runs init, loads the\n"
      "service module like the host application, reports the three service classes\n"
      "it registers, settles the sample year and declares the month to the bureau\n"
      "simulator (in the process, over bureau.db in the working folder, unless\n"
      "--bureau names one). --db and --work are not used: the\n"
      "demo keeps everything inside its folder.");
  // The callback shares ownership of the string, which CLI11 fills in after this function has
  // returned.
  return {sub, [&global, out]() { return RunDemo(global, *out); }};
}

}  // namespace kq::app
