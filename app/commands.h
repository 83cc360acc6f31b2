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

// Starts the host for the options and stops it when it goes.
class HostSession {
 public:
  explicit HostSession(const GlobalOptions& options) { host::StartHost(HostConfigFor(options)); }
  ~HostSession() { host::StopHost(); }
  HostSession(const HostSession&) = delete;
  HostSession& operator=(const HostSession&) = delete;
};

// Creates every table and index, the agent row and the settings in the
// running host's database (keeping what exists); summary describes it.
[[nodiscard]] bool CreateDatabase(nlohmann::json& summary, std::string& error);

// The sample year (data/sample): its taxpayers, wage and bonus returns, into
// the running host's database; summary counts the rows of each file. The
// agent's current tax month becomes kSampleMonth when it has none.
inline constexpr const char* kSampleMonth = "201403";
[[nodiscard]] bool LoadSampleYear(nlohmann::json& summary, std::string& error);

}  // namespace kq::app
