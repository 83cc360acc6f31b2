#include "app/declaration.h"

#include "app/declaration_actions.h"
#include "app/net_result_codes.h"
#include "app/output.h"
#include "app/text_table.h"

namespace kq::app {

namespace {

SettleResult Status(int status) {
  SettleResult r;
  r.status = status;
  return r;
}

nlohmann::json DeclarationJson(IJWRYNDSBDeclareInfo* info) {
  nlohmann::json j = ObjectJson(info);
  j["status"] = SafeText(info->SBStatusName());
  j["actions"] = AllowedActions(info);
  return j;
}

TextTable DeclarationTable() {
  using Align = TextTable::Align;
  return TextTable({{"WYSBH"}, {"SDYF"}, {"BBLB"}, {"BBMC"}, {"SBLX", Align::Right}, {"SBCS", Align::Right},
                    {"NSRS", Align::Right}, {"NSRC", Align::Right}, {"SJYNSE", Align::Right}, {"status"},
                    {"actions"}});
}

void AddDeclaration(TextTable& table, IJWRYNDSBDeclareInfo* info) {
  table.AddRow({SafeText(info->GetWYSBH()), info->GetSDYF(), info->GetBBLB(), SafeText(info->GetBBMC()),
                std::to_string(info->GetSBLX()), std::to_string(info->GetSBCS()), std::to_string(info->GetNSRS()),
                std::to_string(info->GetNSRC()), info->GetPropTextByName("SJYNSE"), info->SBStatusName(),
                ActionsText(info)});
}

// The stored latest versions (of one month when given); false after
// printing why.
bool LoadLatest(ModuleSession& session, IJWRYNDSBDeclareManager* manager, const std::string& month,
                Ref<IJWRYNDSBDeclareInfos>& infos) {
  if (manager->LoadObjects(infos, true, month, "", -1, -1, -1, "") == 0) return true;
  session.ModuleFailure("could not load the declarations", manager->LastError().get());
  return false;
}

// The declarations as text and as the list "declarations" of the JSON.
void Describe(SettleResult& r, const Ref<IJWRYNDSBDeclareInfos>& infos) {
  r.listKey = "declarations";
  r.list = [infos](const auto& take) {
    for (int32_t i = 0; i < infos->GetCount(); ++i) take(DeclarationJson(infos->GetInfo(i).get()));
  };
  auto table = std::make_shared<TextTable>(DeclarationTable());
  for (int32_t i = 0; i < infos->GetCount(); ++i) AddDeclaration(*table, infos->GetInfo(i).get());
  if (!table->empty()) r.text += table->Render();
  r.table = table;
}

// What a generation changed in a declaration: "new", "unchanged", or the
// fields whose stored values changed ("NSRC 8 -> 7, SJYNSE 300.00 -> 0.00").
std::string ChangeOf(IJWRYNDSBDeclareInfo* before, IJWRYNDSBDeclareInfo* now) {
  if (!before) return "new";
  std::string changed;
  for (int32_t i = 0; i < now->GetPropCount(); ++i) {
    const std::string name = now->GetPropName(i);
    const std::string was = before->GetPropTextByName(name), is = now->GetPropText(i);
    if (was != is) changed += (changed.empty() ? "" : ", ") + name + " " + SafeText(was) + " -> " + SafeText(is);
  }
  return changed.empty() ? "unchanged" : changed;
}

// "Nothing to send" is done, not failed (exit 0), with its real cause.
SettleResult NothingToSend(const std::string& month, const Ref<IJWRYNDSBDeclareInfos>& latest) {
  bool anyData = false;
  std::string sentStatus;
  for (int32_t i = 0; i < latest->GetCount(); ++i) {
    Ref<IJWRYNDSBDeclareInfo> info = latest->GetInfo(i);
    if (info->GetNSRC() == 0) continue;
    anyData = true;
    if (sentStatus.empty()) sentStatus = info->SBStatusName();
  }
  const std::string cause =
      latest->GetCount() == 0 ? "month " + month + " has no declarations; run kqhost declare generate --month " + month
      : !anyData ? "the declarations of month " + month + " hold no settlements (kqhost settle generate makes them)"
                 : "every declaration of month " + month + " that holds settlements is past sending (" + sentStatus + ")";
  SettleResult r;
  r.json = {{"month", month}, {"sent", 0}, {"nothing", cause}, {"declarations", nlohmann::json::array()}};
  r.text = "Nothing to send: " + cause + ".\n";
  return r;
}

}  // namespace

SettleResult GenerateDeclarations(ModuleSession& session, const std::string& month) {
  IJWRYNDSBDeclareManager* manager = session.DeclareManager();
  if (!manager) return Status(session.status());
  const std::string sdyf = month.empty() ? session.CurrentMonth() : month;
  Ref<IJWRYNDSBDeclareInfos> before;
  if (!LoadLatest(session, manager, sdyf, before)) return Status(session.status());
  if (manager->GenerateDeclareInfo(sdyf, session.Progress().get()) != 0)
    return Status(session.ModuleFailure("could not generate the declarations of " + sdyf, manager->LastError().get()));
  // What was stored is what is printed.
  Ref<IJWRYNDSBDeclareInfos> infos;
  if (!LoadLatest(session, manager, sdyf, infos)) return Status(session.status());
  SettleResult r;
  r.json["month"] = sdyf;
  Describe(r, infos);
  r.text += Counted(infos->GetCount(), "declaration") + " of month " + sdyf + ".\n";
  r.json["changes"] = nlohmann::json::object();
  for (int32_t i = 0; i < infos->GetCount(); ++i) {
    Ref<IJWRYNDSBDeclareInfo> now = infos->GetInfo(i);
    const std::string change = ChangeOf(before->FindByWYSBH(now->GetWYSBH()).get(), now.get());
    r.json["changes"][SafeText(now->GetWYSBH())] = change;
    r.text += SafeText(now->GetWYSBH()) + " (" + SafeText(now->GetBBMC()) + "): " + change + "\n";
  }
  return r;
}

SettleResult ListDeclarations(ModuleSession& session) {
  IJWRYNDSBDeclareManager* manager = session.DeclareManager();
  if (!manager) return Status(session.status());
  Ref<IJWRYNDSBDeclareInfos> infos;
  if (!LoadLatest(session, manager, "", infos)) return Status(session.status());
  SettleResult r;
  Describe(r, infos);
  r.listKey.clear();  // the list is the whole result
  r.text += Counted(infos->GetCount(), "declaration") + ".\n";
  return r;
}

SettleResult SendDeclarations(ModuleSession& session, const std::string& month,
                              const std::vector<std::string>& serials) {
  IJWRYNDSBDeclareManager* manager = session.DeclareManager();
  if (!manager) return Status(session.status());
  Ref<IJWRYNDSBDeclareInfos> latest;
  if (!LoadLatest(session, manager, month, latest)) return Status(session.status());

  Ref<IJWRYNDSBDeclareInfos> selected = manager->NewDeclareInfos();
  if (serials.empty()) {
    for (int32_t i = 0; i < latest->GetCount(); ++i) {
      Ref<IJWRYNDSBDeclareInfo> info = latest->GetInfo(i);
      if (info->CanDeclare() && info->GetNSRC() > 0) selected->Add(info.get());
    }
    if (selected->GetCount() == 0) return NothingToSend(month, latest);
  } else {
    for (const std::string& serial : serials) {
      Ref<IJWRYNDSBDeclareInfo> info = latest->FindByWYSBH(serial);
      if (!info) return Status(session.HostFailure("no current declaration has the serial " + SafeText(serial)));
      selected->Add(info.get());
    }
  }

  const int32_t result = manager->Declare(selected.get(), session.Progress().get());
  SettleResult r;
  // The network service's last answer: the code of the bureau (or the link).
  const int netCode = session.Host().services().net->ErrorInfo()->GetErrorCode();
  if (result != 0) {
    IErrorInfo* error = manager->LastError().get();
    // A code without a message says what it means.
    r.status = error->GetErrorMessage().empty()
                   ? session.Failed("the declarations were not all sent", error->GetErrorCode(),
                                    NetResultMeaning(session.Host().config().dataDir, error->GetErrorCode()))
                   : session.ModuleFailure("the declarations were not all sent", error);
  }
  // Each as it is stored now: sent ones are locked, a failed one is back
  // to "未申报", the ones after it were not attempted.
  Ref<IJWRYNDSBDeclareInfos> after;
  if (!LoadLatest(session, manager, month, after)) return Status(session.status());
  Ref<IJWRYNDSBDeclareInfos> shown = manager->NewDeclareInfos();
  for (int32_t i = 0; i < selected->GetCount(); ++i)
    if (Ref<IJWRYNDSBDeclareInfo> now = after->FindByWYSBH(selected->GetInfo(i)->GetWYSBH())) shown->Add(now.get());
  Describe(r, shown);
  int32_t sent = 0;
  for (int32_t i = 0; i < shown->GetCount(); ++i) sent += shown->GetInfo(i)->GetSBBZ() == 2 ? 1 : 0;
  r.json["sent"] = sent;
  r.text += Counted(sent, "declaration") + " sent to the bureau.\n";
  if (result == 0 && netCode != 0) {
    // Sent, under a code of success other than the plain one: shown.
    const std::string meaning = NetResultMeaning(session.Host().config().dataDir, netCode);
    r.json["bureauCode"] = netCode;
    r.text += "The bureau answered code " + std::to_string(netCode) + (meaning.empty() ? "" : ": " + meaning) + ".\n";
  }
  return r;
}

}  // namespace kq::app
