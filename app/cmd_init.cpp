// kqhost init: the database with every table and index, the agent and the
// settings.
#include <sstream>

#include "app/commands.h"
#include "host/schema.h"

namespace kq::app {
namespace {

constexpr const char* kHelp =
    "usage: kqhost [global options] init [--sample]\n"
    "\n"
    "Creates the database (--db) with every table and index, the withholding\n"
    "agent and the settings, and the working folder (--work). Tables and rows\n"
    "that exist are kept, so init may run again.\n"
    "\n"
    "  --sample   also load the sample year\n";

int RunInit(const GlobalOptions& options, std::vector<std::string> args) {
  bool sample = TakeFlag(args, "--sample");
  if (!args.empty()) return UsageError("unexpected argument '" + args[0] + "'", kInitCommand);

  HostSession session(options);
  nlohmann::json summary;
  std::string error;
  if (!CreateDatabase(session.host(), summary, error)) return Failure(options, 0, error);

  std::ostringstream text;
  text << "Database " << options.db << ": " << summary["tables"].size() << " tables, "
       << summary["indexes"].size() << " indexes.\n"
       << "Agent " << summary["agent"]["KJYWRID"].get<int>() << " "
       << summary["agent"]["KJYWRMC"].get<std::string>() << ".\n"
       << "Working folder " << summary["work"].get<std::string>() << "\n";
  if (sample) {
    nlohmann::json loaded;
    if (!LoadSampleYear(session.host(), loaded, error)) return Failure(options, 0, error);
    summary["sample"] = loaded;
    text << "Sample year: " << loaded["taxpayers.csv"].get<int>() << " taxpayers, " << loaded["wages.csv"].get<int>()
         << " wage and " << loaded["bonus.csv"].get<int>() << " bonus returns; current month "
         << loaded["month"].get<std::string>() << ".\n";
  }
  Print(options, summary, text.str());
  return kExitOk;
}

}  // namespace

const Command kInitCommand = {"init", "create the database with every table and index, the agent and the settings",
                              kHelp, &RunInit};

bool CreateDatabase(host::RunningHost& host, nlohmann::json& summary, std::string& error) {
  if (!host::ApplySchema(host, &error)) return false;
  const host::HostServices& parts = host.services();
  summary = {
      {"db", host.config().dbPath},
      {"work", parts.environment->WorkDir()},
      {"tables", host::TableNames(host)},
      {"indexes", host::IndexNames(host)},
      {"agent", {{"KJYWRID", parts.agent->KJYWRID()}, {"KJYWRMC", parts.agent->Name()}}},
  };
  return true;
}

}  // namespace kq::app
