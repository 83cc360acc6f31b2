// The command line's shared pieces: global options, the command table, exit
// statuses, argument helpers and output.
#pragma once

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "host/host.h"

namespace kq::app {

constexpr int kExitOk = 0;
constexpr int kExitFailure = 1;  // the module (or the host) reported a failure
constexpr int kExitUsage = 2;

struct GlobalOptions {
  std::string db = "kq.db";
  std::string work = "kq-work";
  std::string month;   // "yyyymm"; empty: the host's choice
  std::string module;  // the module library; empty: KQ_MODULE or the built one
  bool json = false;
  bool log = false;    // entries and exits in the log too
};

struct Command {
  const char* name;
  const char* summary;  // one line for the command list
  const char* help;     // the command's --help text (usage first)
  int (*run)(const GlobalOptions& options, std::vector<std::string> args);
};

// Every command, in the order of the command list.
const std::vector<Command>& Commands();

// The host's configuration for the options.
host::HostConfig HostConfigFor(const GlobalOptions& options);
// The module library to load for the options.
std::string ModuleLibrary(const GlobalOptions& options);

// Removes "--help"/"-h", a flag or an option with its value from args;
// TakeValue fails (false) when the value is missing.
bool TakeHelp(std::vector<std::string>& args);
bool TakeFlag(std::vector<std::string>& args, const std::string& flag);
bool TakeValue(std::vector<std::string>& args, const std::string& option, std::string& value,
               bool& missing);

// Bad usage: the message and the command's usage on standard error; exit 2.
int UsageError(const std::string& message, const Command& command);
// A reported failure: code (0: none, a failure of the host itself) and
// message on standard error, and as JSON on standard output with --json;
// exit 1.
int Failure(const GlobalOptions& options, int code, const std::string& message);
// Prints the result: the JSON with --json, else the text.
void Print(const GlobalOptions& options, const nlohmann::json& json, const std::string& text);

}  // namespace kq::app
