// The declare actions after the send: fetching the bureau's feedback,
// amending a declared month, revoking an amendment, invalidating a
// declaration. Each is offered only where the declaration's predicates
// allow it; a refusal names its status and what is allowed (exit 1).
#pragma once

#include <string>
#include <vector>

#include "app/settlement.h"
#include "kq/declare.h"

namespace kq::app {

// The actions the record's predicates allow, by their command words
// ("send", "feedback", "amend", "revoke", "invalidate").
std::vector<std::string> AllowedActions(IJWRYNDSBDeclareInfo* info);
// The same as text: "feedback, amend", or "nothing".
std::string ActionsText(IJWRYNDSBDeclareInfo* info);

// Fetches and applies the feedback of the month's declarations that await
// one, or of the ones named by their serials; prints the report. Exit 0
// when every package applied.
SettleResult FeedbackDeclarations(ModuleSession& session, const std::string& month,
                                  const std::vector<std::string>& serials);
SettleResult AmendDeclaration(ModuleSession& session, const std::string& wysbh);
SettleResult RevokeAmendment(ModuleSession& session, const std::string& wysbh);
SettleResult InvalidateDeclaration(ModuleSession& session, const std::string& wysbh);

}  // namespace kq::app
