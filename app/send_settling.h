// Settling the declaration sends that died between their lock and the
// bureau's answer (app/send_journal.h): for every journal entry no living
// process holds, the bureau is asked whether it holds the serial; the
// declaration stays sent when it does and is put back to 未申报 when it does
// not, and the command says which. An entry whose question cannot be
// answered now (the bureau unreachable) stays for a later command.
#pragma once

#include <string>
#include <vector>

#include "app/module_session.h"
#include "app/send_journal.h"

namespace kq::app {

// Settles every dead send; one line per settled or pending one in lines.
// False after printing why the journal or the declarations could not be read.
[[nodiscard]] bool SettleDeadSends(ModuleSession& session, IJWRYNDSBDeclareManager* manager,
                                   std::vector<std::string>& lines);
// Settles the send of serial whose dead entry this process holds; its line.
[[nodiscard]] bool SettleDeadSend(ModuleSession& session, IJWRYNDSBDeclareManager* manager, const std::string& serial,
                                  SendJournal::Entry& entry, std::string& line);

}  // namespace kq::app
