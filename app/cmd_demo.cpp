// kqhost demo: a fresh folder with a working folder and a database, the
// module loaded the way the host loads it, and what it offers.
#include <filesystem>
#include <iostream>
#include <sstream>

#include "app/cmd_settle.h"
#include "app/commands.h"
#include "host/module_loader.h"
#include "kq/managers.h"

namespace kq::app {
namespace fs = std::filesystem;
namespace {

constexpr const char* kHelp =
    "usage: kqhost [global options] demo [--out DIR]\n"
    "\n"
    "Makes DIR (default kq-demo; it must be empty or absent) with a working\n"
    "folder and a database, runs init, loads the service module like the host\n"
    "application and reports the three service classes it registers. --db and\n"
    "--work are not used: the demo keeps everything inside DIR.\n"
    "\n"
    "  --out DIR  the folder to make\n";

struct ServiceKey {
  const char* name;
  Guid iid;
};
const ServiceKey kServices[] = {
    {"TJWRYNDSBTaxManager", IJWRYNDSBTaxManager::IID},
    {"TJWRYNDSBDeclareManager", IJWRYNDSBDeclareManager::IID},
    {"TJWRYNDSBTaxPayManager", IJWRYNDSBTaxPayManager::IID},
};

bool IsUsableFolder(const fs::path& dir) {
  std::error_code ec;
  if (!fs::exists(dir, ec)) return true;
  return fs::is_directory(dir, ec) && fs::is_empty(dir, ec);
}

int RunDemo(const GlobalOptions& global, std::vector<std::string> args) {
  std::string out = "kq-demo";
  bool missing = false;
  TakeValue(args, "--out", out, missing);
  if (missing) return UsageError("--out needs a folder", kDemoCommand);
  if (!args.empty()) return UsageError("unexpected argument '" + args[0] + "'", kDemoCommand);
  if (!IsUsableFolder(out)) return UsageError("'" + out + "' exists and is not an empty folder", kDemoCommand);

  fs::path dir = fs::absolute(out);
  std::error_code ec;
  fs::create_directories(dir / "work", ec);
  if (ec) return Failure(global, 0, "cannot make " + (dir / "work").string() + ": " + ec.message());

  GlobalOptions options = global;
  options.db = (dir / "kq.db").string();
  options.work = (dir / "work").string();
  if (options.month.empty()) options.month = kSampleMonth;
  HostSession session(options);

  nlohmann::json summary;
  std::string error;
  if (!CreateDatabase(session.host(), summary, error)) return Failure(options, 0, error);

  host::ModuleLoader module(session.host());
  std::string modulePath = ModuleLibrary(options);
  if (!module.Load(modulePath, error)) return Failure(options, 0, error);

  std::ostringstream text;
  text << "Demo in " << dir.string() << "\n"
       << "  database  " << options.db << " (" << summary["tables"].size() << " tables, "
       << summary["indexes"].size() << " indexes)\n"
       << "  working   " << summary["work"].get<std::string>() << "\n"
       << "  module    " << modulePath << "\n"
       << "  services registered by the module:\n";
  nlohmann::json services = nlohmann::json::array();
  std::string firstMissing;
  for (const ServiceKey& s : kServices) {
    std::string key = GuidToString(s.iid);
    std::string errMsg;
    const ServiceClass* cls = module.GetServiceClass(key, errMsg);
    std::string className = cls && cls->className ? cls->className : "";
    services.push_back({{"key", key}, {"service", s.name}, {"found", cls != nullptr},
                        {"class", className}, {"message", errMsg}});
    text << "    " << key << "  " << (cls ? className : "missing: " + errMsg) << "\n";
    if (!cls && firstMissing.empty()) firstMissing = errMsg.empty() ? key + " missing" : errMsg;
  }
  if (firstMissing.empty()) {
    std::string settled;
    nlohmann::json settlement;
    const bool ok = RunDemoSettlement(module, settlement, settled, error);
    text << "  settlement:\n" << settled;
    summary["settlement"] = settlement;
    if (!ok) firstMissing = error;
  }
  module.Unload();

  summary["out"] = dir.string();
  summary["module"] = modulePath;
  summary["services"] = services;
  if (!firstMissing.empty()) {
    if (!options.json) std::cout << text.str();
    return Failure(options, 0, firstMissing);
  }
  Print(options, summary, text.str());
  return kExitOk;
}

}  // namespace

const Command kDemoCommand = {"demo", "a fresh folder: init, the sample year, the module loaded as a host loads it, generate, edit, check, save", kHelp,
                              &RunDemo};

}  // namespace kq::app
