// The settlement data manager of the loaded module, and the settle actions
// on it. kqhost settle runs one action; the demo runs several in a row.
#pragma once

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/cli.h"
#include "host/module_loader.h"
#include "kq/managers.h"

namespace kq::app {

extern const Command kSettleCommand;

// A new settlement data manager from the loaded module; null with the reason.
Ref<IJWRYNDSBTaxManager> CreateTaxManager(host::ModuleLoader& module, std::string& error);

// What an action did: its exit status, the JSON and text to print, and for a
// failure the module's code and message.
struct ActionResult {
  int status = kExitOk;
  nlohmann::json json;
  std::string text;
  int code = 0;
  std::string message;
};

// Runs one action: candidates, generate, list, show, set, check, delete,
// months. Bad usage gives kExitUsage with the message.
ActionResult RunSettleAction(IJWRYNDSBTaxManager* manager, const std::string& action,
                             std::vector<std::string> args);

// The demo's settlement of the sample year in the running host: imports it,
// generates the settlements, edits one row (checked, then saved) and checks
// that settlement. Adds what it did to text and json; false with the reason.
[[nodiscard]] bool RunDemoSettlement(host::ModuleLoader& module, nlohmann::json& json, std::string& text, std::string& error);

}  // namespace kq::app
