/*
 * Turns global options into the host's configuration and module path, takes options out of an
 * argument list, and writes a command's outcome. Results go to standard output and messages to
 * standard error; with --json a failure also puts an error document on standard output. The Take
 * functions erase what they match, so a caller finds only the remaining arguments in the list.
 */
#include "app/cli.h"

#include <algorithm>
#include <cstdio>
#include <iostream>

#include "host/module_loader.h"

#ifndef KQ_MODULE_PATH
#define KQ_MODULE_PATH "libkqJWRYNDSBMgr.so"
#endif

namespace kq::app {

host::HostConfig HostConfigFor(const GlobalOptions& options) {
  host::HostConfig config;
  config.dbPath = options.db;
  config.workDir = options.work;
  config.currentMonth = options.month;
  config.logEnabled = options.log;
  // An unset or empty KQ_DATA leaves the configuration's own default.
  if (const char* data = std::getenv("KQ_DATA"); data && *data) config.dataDir = data;
  return config;
}

std::string ModuleLibrary(const GlobalOptions& options) { return host::ModulePath(options.module, KQ_MODULE_PATH); }

bool TakeHelp(std::vector<std::string>& args) {
  // Uses | and not || so that both spellings are removed even when the first was found.
  return TakeFlag(args, "--help") | TakeFlag(args, "-h");
}

bool TakeFlag(std::vector<std::string>& args, const std::string& flag) {
  auto it = std::find(args.begin(), args.end(), flag);
  if (it == args.end()) return false;
  args.erase(it);
  return true;
}

// Takes the first match, written as "--db x" or "--db=x". When the option stands last without a
// value it is erased, missing is set and the result is false, so a caller must look at missing to
// tell this from an absent option.
bool TakeValue(std::vector<std::string>& args, const std::string& option, std::string& value,
               bool& missing) {
  missing = false;
  for (size_t i = 0; i < args.size(); ++i) {
    if (args[i] == option) {
      if (i + 1 >= args.size()) {
        missing = true;
        args.erase(args.begin() + static_cast<long>(i));
        return false;
      }
      value = args[i + 1];
      args.erase(args.begin() + static_cast<long>(i), args.begin() + static_cast<long>(i) + 2);
      return true;
    }
    if (args[i].rfind(option + "=", 0) == 0) {
      value = args[i].substr(option.size() + 1);
      args.erase(args.begin() + static_cast<long>(i));
      return true;
    }
  }
  return false;
}

int UsageError(const std::string& message, const Command& command) {
  std::cerr << "kqhost " << command.name << ": " << message << "\n\n" << command.help;
  return kExitUsage;
}

int Failure(const GlobalOptions& options, int code, const std::string& message) {
  std::cerr << "kqhost: failed";
  // Code 0 is left out of this line but kept in the JSON.
  if (code != 0) std::cerr << " (code " << code << ")";
  std::cerr << ": " << message << "\n";
  if (options.json) std::cout << nlohmann::json{{"error", {{"code", code}, {"message", message}}}}.dump(2) << "\n";
  return kExitFailure;
}

void Print(const GlobalOptions& options, const nlohmann::json& json, const std::string& text) {
  if (options.json)
    std::cout << json.dump(2) << "\n";
  else
    std::cout << text;
  std::cout.flush();
}

}  // namespace kq::app
