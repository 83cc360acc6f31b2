// The commands of kqhost (one file each) and what they share.
#pragma once

#include <string>

#include <nlohmann/json.hpp>

#include "app/cli.h"

namespace kq::app {

extern const Command kInitCommand;
extern const Command kImportCommand;
extern const Command kDemoCommand;
extern const Command kCalcCommand;

// The running host of one command, made for the options; it stops when the
// session goes.
class HostSession {
 public:
  explicit HostSession(const GlobalOptions& options) : host_(HostConfigFor(options)) {}
  host::RunningHost& host() { return host_; }

 private:
  host::RunningHost host_;
};

// Creates every table and index, the agent row and the settings in the
// host's database (keeping what exists); summary describes it.
bool CreateDatabase(host::RunningHost& host, nlohmann::json& summary, std::string& error);

// The sample year (data/sample): its taxpayers, wage and bonus returns, into
// the host's database; summary counts the rows of each file. The
// agent's current tax month becomes kSampleMonth when it has none.
inline constexpr const char* kSampleMonth = "201403";
bool LoadSampleYear(host::RunningHost& host, nlohmann::json& summary, std::string& error);

}  // namespace kq::app
