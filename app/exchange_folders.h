// Upkeep of the exchange folders under the working folder: the files of
// each send ("sends/<serial>_<yyyymmddhhnnsszzz>/", made by the module) and
// of each answer ("replies/<code>_<ms>_<pid>_<n>/", made by the network
// service) are kept for a bounded number and time, so that the working
// folder does not grow with every send (a month of 5,000 taxpayers leaves
// about 140 MB per send).
#pragma once

#include <string>
#include <vector>

#include "app/module_session.h"
#include "app/settlement.h"
#include "kq/base/status.h"

namespace kq::app {

struct ExchangeKeeping {
  int sendsPerSerial = 3;  // the newest send folders of each declaration serial
  int replies = 50;        // the newest reply folders
  int days = 90;           // of those, the ones changed in the last days
};

// Removes the send and reply folders that keeping does not keep: a folder
// stays when it is among the newest of its kind (by the time in its name)
// and was changed in the last days. A send folder of a serial that has an
// entry in the send journal (a send under way, or one that died and is not
// settled yet) is never removed, nor is anything whose name is not one of
// these folders' names, a link, or a folder holding a folder. The names
// removed ("sends/...", "replies/...") in *removed; a folder that could not
// be removed is the failure (the others are still done), and what was not
// removed of it stays.
[[nodiscard]] Status PruneExchangeFolders(const std::string& workDir, const ExchangeKeeping& keeping,
                                          std::vector<std::string>* removed);

// After a command that talked to the bureau: the default keeping applied
// to the session's working folder, the folders removed in result (JSON
// "removed", and a line of text); a folder that could not be removed is
// logged and said, and the command's outcome stays what it was.
void KeepExchangeFolders(ModuleSession& session, SettleResult& result);

}  // namespace kq::app
