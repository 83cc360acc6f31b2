/*
 * Runs the steps that follow a send on the module's stored declarations: one fetches and applies
 * feedback for several declarations at once, the others change a single declaration through the
 * shared RunAction. Both paths load the current versions, test the record's own predicate, call
 * the manager, then load again and return the state before and after as JSON and text. A refusal
 * or failure comes back as the status of the SettleResult. Records before and after are paired by
 * SDYF and BBLB, because the serial may differ once the manager has run.
 */
#include "app/declaration_actions.h"

#include <sstream>

#include "app/exchange_folders.h"
#include "app/output.h"

namespace kq::app {

namespace {

// Carries only a status; JSON and text stay empty, since the failure itself is printed through the
// session.
SettleResult Exit(int status) {
  SettleResult r;
  r.status = status;
  return r;
}

// The current versions (of one month when given); false after printing why.
bool LoadCurrent(ModuleSession& session, IJWRYNDSBDeclareManager* manager, const std::string& month,
                 Ref<IJWRYNDSBDeclareInfos>& infos) {
  // Zero is success. An empty month widens the load to every month, which RunAction relies on
  // because it is given only a serial.
  if (manager->LoadObjects(infos, true, month, "", -1, -1, -1, "") == 0) return true;
  session.ModuleFailure("could not load the declarations", manager->LastError().get());
  return false;
}

// Copies the values out of the record, so a summary taken before an action still shows the old
// state afterwards. The demo reads the keys WYSBH and status by name.
nlohmann::json Summary(IJWRYNDSBDeclareInfo* info) {
  return {{"WYSBH", SafeText(info->GetWYSBH())}, {"SDYF", info->GetSDYF()}, {"BBLB", info->GetBBLB()},
          {"SBLX", info->GetSBLX()},            {"SBCS", info->GetSBCS()}, {"XZCS", info->GetXZCS()},
          {"status", SafeText(info->SBStatusName())}};
}

// One action on one current declaration, offered only where allowed.
struct Action {
  // Must read well after both "cannot be" and "was not", the two messages RunAction builds with
  // it.
  const char* verb;      // "amended", ...
  // False refuses the action before run is called.
  bool (*allowed)(IJWRYNDSBDeclareInfo*);
  // Returns 0 on success; after anything else the reason is taken from the manager's LastError.
  int32_t (*run)(IJWRYNDSBDeclareManager*, IJWRYNDSBDeclareInfo*, IProgressView*);
  const char* done;      // what the text says afterwards
};

// Shared course of the three single-declaration actions; the Action supplies the test, the call
// and the wording. The serial is searched among current versions only, and an unknown or unfit one
// is refused before the manager is asked to change anything.
SettleResult RunAction(ModuleSession& session, const Action& action, const std::string& wysbh) {
  IJWRYNDSBDeclareManager* manager = session.DeclareManager();
  if (!manager) return Exit(session.status());
  Ref<IJWRYNDSBDeclareInfos> current;
  if (!LoadCurrent(session, manager, "", current)) return Exit(session.status());
  Ref<IJWRYNDSBDeclareInfo> info = current->FindByWYSBH(wysbh);
  if (!info) return Exit(session.HostFailure("no current declaration has the serial " + SafeText(wysbh)));
  if (!action.allowed(info.get()))
    return Exit(session.HostFailure("declaration " + SafeText(wysbh) + " (" + SafeText(info->SBStatusName()) +
                                    ") cannot be " + action.verb + "; allowed: " + ActionsText(info.get())));
  const nlohmann::json before = Summary(info.get());
  const int32_t result = action.run(manager, info.get(), session.Progress().get());
  SettleResult r;
  if (result != 0)
    r.status = session.ModuleFailure(std::string("the declaration was not ") + action.verb, manager->LastError().get());
  // What is stored now is what is shown.
  Ref<IJWRYNDSBDeclareInfos> after;
  if (!LoadCurrent(session, manager, info->GetSDYF(), after)) return Exit(session.status());
  // Looked up by month and category, not by wysbh: an amendment has a serial of its own, so the
  // old serial would not find it.
  Ref<IJWRYNDSBDeclareInfo> now = after->FindBySDYFBBLB(info->GetSDYF(), info->GetBBLB());
  r.json["before"] = before;
  // A null "after" means the month and category have no current version left.
  r.json["after"] = now ? Summary(now.get()) : nlohmann::json(nullptr);
  if (now) {
    r.json["actions"] = AllowedActions(now.get());
    r.text = SafeText(wysbh) + " " + action.done + ": " + SafeText(now->GetWYSBH()) + " " +
             SafeText(now->SBStatusName()) + " (allowed: " + ActionsText(now.get()) + ").\n";
  }
  return r;
}

}  // namespace

// The predicates are asked independently, so several words can come back, always in the order
// tested here.
std::vector<std::string> AllowedActions(IJWRYNDSBDeclareInfo* info) {
  std::vector<std::string> words;
  if (info->CanDeclare()) words.push_back("send");
  if (info->CanFeedback()) words.push_back("feedback");
  if (info->CanStartAmend()) words.push_back("amend");
  if (info->CanRevokedAmend()) words.push_back("revoke");
  if (info->CanInvalidDeclare()) words.push_back("invalidate");
  return words;
}

// When only CanFeedback and CanStartAmend hold, the result is "feedback, amend"; the separator
// goes in only once out has a word.
std::string ActionsText(IJWRYNDSBDeclareInfo* info) {
  std::string out;
  for (const std::string& w : AllowedActions(info)) out += (out.empty() ? "" : ", ") + w;
  return out.empty() ? "nothing" : out;
}

// Selects the declarations, notes their state, lets the manager fetch and apply, then compares
// with a fresh load. Named serials are searched within the given month, or in all months when it
// is empty.
SettleResult FeedbackDeclarations(ModuleSession& session, const std::string& month,
                                  const std::vector<std::string>& serials) {
  IJWRYNDSBDeclareManager* manager = session.DeclareManager();
  if (!manager) return Exit(session.status());
  Ref<IJWRYNDSBDeclareInfos> current;
  if (!LoadCurrent(session, manager, month, current)) return Exit(session.status());
  Ref<IJWRYNDSBDeclareInfos> selected = manager->NewDeclareInfos();
  if (serials.empty()) {
    for (int32_t i = 0; i < current->GetCount(); ++i)
      if (current->GetInfo(i)->CanFeedback()) selected->Add(current->GetInfo(i).get());
    // Having nothing to fetch is a success. The two empty arrays keep the keys in place for
    // callers that loop over them, as DemoFeedback does.
    if (selected->GetCount() == 0) {
      SettleResult r;
      r.json["declarations"] = nlohmann::json::array();
      r.json["report"] = nlohmann::json::array();
      r.text = "Nothing to fetch: month " + month + " has no declaration that awaits feedback.\n";
      return r;
    }
  } else {
    // The first unknown or unfit serial refuses the whole request, so nothing is fetched for the
    // others either.
    for (const std::string& serial : serials) {
      Ref<IJWRYNDSBDeclareInfo> info = current->FindByWYSBH(serial);
      if (!info) return Exit(session.HostFailure("no current declaration has the serial " + SafeText(serial)));
      if (!info->CanFeedback())
        return Exit(session.HostFailure("declaration " + SafeText(serial) + " (" + SafeText(info->SBStatusName()) +
                                        ") awaits no feedback; allowed: " + ActionsText(info.get())));
      selected->Add(info.get());
    }
  }
  // Entry i belongs to entry i of selected; the comparison loop below relies on that pairing.
  std::vector<nlohmann::json> before;
  for (int32_t i = 0; i < selected->GetCount(); ++i) before.push_back(Summary(selected->GetInfo(i).get()));

  const int32_t result = manager->Feedback(selected.get(), session.Progress().get());
  Ref<IErrorInfo> error = manager->LastError();
  // This code, not result, tells whether there is a report to show: a report can exist although a
  // package failed to apply, and that case is handled at the end.
  if (error->GetErrorCode() != kErrReportFile)
    return Exit(session.ModuleFailure("the feedback was not fetched; nothing changed", error.get()));
  const std::string report = session.TakeReport(error.get());

  SettleResult r;
  Ref<IJWRYNDSBDeclareInfos> after;
  if (!LoadCurrent(session, manager, month, after)) return Exit(session.status());
  nlohmann::json list = nlohmann::json::array();
  std::ostringstream text;
  // Ends the report with a line break if it has none, so the first comparison starts on its own
  // line.
  text << report << (report.empty() || report.back() == '\n' ? "" : "\n");
  for (int32_t i = 0; i < selected->GetCount(); ++i) {
    Ref<IJWRYNDSBDeclareInfo> was = selected->GetInfo(i);
    Ref<IJWRYNDSBDeclareInfo> now = after->FindBySDYFBBLB(was->GetSDYF(), was->GetBBLB());
    list.push_back({{"before", before[i]}, {"after", now ? Summary(now.get()) : nlohmann::json(nullptr)}});
    // With an unchanged serial the line reads "serial: old status -> new status"; if the serial
    // changed, the new one is put before the new status.
    text << SafeText(was->GetWYSBH()) << ": " << before[i]["status"].get<std::string>() << " -> "
         << (now ? SafeText(now->GetWYSBH() == was->GetWYSBH() ? now->SBStatusName()
                                                               : now->GetWYSBH() + " " + now->SBStatusName())
                 : std::string("(none)"))
         << "\n";
  }
  nlohmann::json lines = nlohmann::json::array();
  std::istringstream in(report);
  for (std::string line; std::getline(in, line);) {
    // Strips the carriage return that getline leaves on lines ending in CR LF.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
  }
  r.json["declarations"] = list;
  r.json["report"] = lines;
  r.text = text.str();
  // Old folders are pruned after the report has been taken, and also when a package failed,
  // because result is examined only afterwards.
  KeepExchangeFolders(session, r);
  if (result != 0) {
    r.status = kExitFailure;
    RecordFailure(kExitFailure, "a feedback package was not applied; the report says why");
    r.text += "A feedback package was not applied (the report above says why); nothing of it was stored.\n";
  }
  return r;
}

// On success "after" holds the amendment, whose serial AmendMonth uses for its send.
SettleResult AmendDeclaration(ModuleSession& session, const std::string& wysbh) {
  static const Action kAmend{"amended", [](IJWRYNDSBDeclareInfo* i) { return i->CanStartAmend(); },
                             [](IJWRYNDSBDeclareManager* m, IJWRYNDSBDeclareInfo* i, IProgressView* p) {
                               return m->StartAmendDeclare(i, p);
                             },
                             "is being amended; the amendment is"};
  return RunAction(session, kAmend, wysbh);
}

SettleResult RevokeAmendment(ModuleSession& session, const std::string& wysbh) {
  static const Action kRevoke{"revoked", [](IJWRYNDSBDeclareInfo* i) { return i->CanRevokedAmend(); },
                              [](IJWRYNDSBDeclareManager* m, IJWRYNDSBDeclareInfo* i, IProgressView* p) {
                                return m->RevokedAmendDeclare(i, p);
                              },
                              "was revoked and its settlements restored; current is"};
  return RunAction(session, kRevoke, wysbh);
}

// The text speaks of a request only; the status read back after the call shows where the
// declaration stands.
SettleResult InvalidateDeclaration(ModuleSession& session, const std::string& wysbh) {
  static const Action kInvalidate{"invalidated",
                                  [](IJWRYNDSBDeclareInfo* i) { return i->CanInvalidDeclare(); },
                                  [](IJWRYNDSBDeclareManager* m, IJWRYNDSBDeclareInfo* i, IProgressView* p) {
                                    return m->InvalidDeclare(i, p);
                                  },
                                  "invalidation requested; now"};
  return RunAction(session, kInvalidate, wysbh);
}

}  // namespace kq::app
