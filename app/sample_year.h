// The sample year (data/sample): its taxpayers and their wage and bonus
// returns, for init --sample and the demo.
#pragma once

#include <string>

#include <nlohmann/json.hpp>

#include "app/module_session.h"

namespace kq::app {

// The month in which the sample year is settled.
inline constexpr const char* kSampleMonth = "201403";

// Imports the sample's files into the session's database unless the agent
// already has taxpayers (then nothing is replaced and loaded is false with
// the reason in note). summary counts the rows of each file. The agent's
// current month becomes kSampleMonth when it has none. False with the
// reason in error when a file failed to import.
bool LoadSampleYear(ModuleSession& session, nlohmann::json& summary, std::string& note, std::string& error);

}  // namespace kq::app
