#include "app/declaration.h"

#include <iterator>
#include <memory>
#include <set>

#include "app/declaration_actions.h"
#include "app/exchange_folders.h"
#include "app/net_result_codes.h"
#include "app/object_json.h"
#include "app/output.h"
#include "app/send_journal.h"
#include "app/send_settling.h"
#include "app/settlement.h"
#include "app/text_table.h"
#include "host/net_wire.h"

namespace kq::app {

namespace {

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
  r.list = [infos](JsonWriter& w) {
    for (int32_t i = 0; i < infos->GetCount(); ++i) w.Value(DeclarationJson(infos->GetInfo(i).get()));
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

// A failure of the declaration register's statements or of the lock names
// the database's own cause beside the module's text (a lock held by another
// program reads "database is locked").
int StoreFailure(ModuleSession& session, const std::string& sentence, IErrorInfo* error) {
  const int code = error->GetErrorCode();
  const bool stored = (code >= 2000020 && code <= 2000023) || code == kErrDatabase ||
                      error->GetErrorMessage() == "申报失败。原因：锁定申报表出错。";
  if (!stored) return session.ModuleFailure(sentence, error);
  return session.Failed(sentence, code, error->GetErrorMessage(), session.Database().LastErrorText());
}

// Why a declaration cannot be sent: its status and what it allows.
std::string NotDeclarable(IJWRYNDSBDeclareInfo* info) {
  const std::string status = info->SBStatusName().empty() ? "SBBZ " + std::to_string(info->GetSBBZ())
                                                           : info->SBStatusName();
  return "its status is " + status + "; it allows " + ActionsText(info);
}

// The filing rules over the settlements of every month to be sent; exit 1
// after naming the failing rows.
int RefuseFailingRows(ModuleSession& session, IJWRYNDSBDeclareInfos* selected) {
  std::set<std::string> months;
  for (int32_t i = 0; i < selected->GetCount(); ++i) months.insert(selected->GetInfo(i)->GetSDYF());
  std::vector<std::string> rows;
  for (const std::string& m : months) {
    std::vector<std::string> failing;
    if (!FailingRows(session, m, failing)) return session.status();
    rows.insert(rows.end(), std::make_move_iterator(failing.begin()), std::make_move_iterator(failing.end()));
  }
  if (rows.empty()) return kExitOk;
  const std::string sentence = Counted(static_cast<long long>(rows.size()), "settlement row") +
                               " fail the filing rules; nothing was sent (fix them, or send with --force)";
  return session.ListFailed(sentence, std::move(rows), "rows");
}

// After a send the link gave up on (no answer within the time-out) and the
// module put back to 未申报: the bureau is asked whether it holds the serial.
// Held, it is sent once more, which the bureau answers as received before
// and the module records as sent. line says which.
int32_t SettleNoAnswer(ModuleSession& session, IJWRYNDSBDeclareManager* manager, IJWRYNDSBDeclareInfo* back,
                       int32_t result, std::string& line) {
  const std::string name = "declaration " + SafeText(back->GetWYSBH());
  bool held = false;
  host::NetService& net = *session.Host().services().net;
  const int32_t asked = net.AskHeld(back->GetWYSBH(), &held);
  if (asked != 0 || !held) {
    line = name + ": no answer within the time-out and the bureau " +
           (asked != 0 ? "cannot say now whether it holds it" : "does not hold it") +
           "; the bureau may still be reading it, and a later kqhost declare send of it settles it (a declaration "
           "the bureau holds is answered as received before)";
    return result;
  }
  Ref<IJWRYNDSBDeclareInfos> again = manager->NewDeclareInfos();
  again->Add(back);
  const int32_t resent = manager->Declare(again.get(), session.Progress().get());
  line = resent == 0 ? "the bureau answered after the time-out; it holds " + SafeText(back->GetWYSBH()) +
                           ": recorded as sent"
                     : name + ": no answer within the time-out; the bureau holds it, but sending it once more "
                              "failed too, and a later kqhost declare send of it settles it";
  return resent;
}

// Sends one declaration under its journal entry. done: the bureau took it;
// line: what a send without an answer in time came to.
int SendOne(ModuleSession& session, IJWRYNDSBDeclareManager* manager, SendJournal& journal,
            IJWRYNDSBDeclareInfo* info, bool& done, std::string& line) {
  done = false;
  line.clear();
  const std::string serial = info->GetWYSBH();
  SendJournal::Claim claim;
  std::unique_ptr<SendJournal::Entry> entry;
  if (kq::Status taken = journal.Take(serial, &claim, &entry); !taken.ok())
    return session.HostFailure("could not record the send of " + SafeText(serial), taken.text());
  if (claim == SendJournal::Claim::Busy)
    return session.HostFailure("declaration " + SafeText(serial) + " is being sent by another process");
  if (claim == SendJournal::Claim::Dead) {
    // A send of it died just now: settle that one, not send again.
    std::string line;
    if (!SettleDeadSend(session, manager, serial, *entry, line)) return session.status();
    return session.HostFailure("declaration " + SafeText(serial) + " was not sent now", line);
  }
  Ref<IJWRYNDSBDeclareInfos> one = manager->NewDeclareInfos();
  one->Add(info);
  int32_t result = manager->Declare(one.get(), session.Progress().get());
  Ref<IJWRYNDSBDeclareInfos> now;
  if (!LoadLatest(session, manager, info->GetSDYF(), now)) return session.status();
  Ref<IJWRYNDSBDeclareInfo> stored = now->FindByWYSBH(serial);
  bool locked = stored && stored->GetSBBZ() == 2;
  // The send's own outcome and the link's last code both say no answer (the
  // link's alone may be left from the held question of an earlier entry).
  if (result != 0 && stored && !locked && manager->LastError()->GetErrorCode() == host::netwire::kNoAnswer &&
      session.Host().services().net->ErrorInfo()->GetErrorCode() == host::netwire::kNoAnswer) {
    // Still under the journal entry: a kill from here on is settled as any.
    result = SettleNoAnswer(session, manager, stored.get(), result, line);
    if (!LoadLatest(session, manager, info->GetSDYF(), now)) return session.status();
    stored = now->FindByWYSBH(serial);
    locked = stored && stored->GetSBBZ() == 2;
  }
  // A send that failed but stays locked keeps its entry for the next
  // command to settle with the bureau.
  if (result == 0 || !locked)
    if (kq::Status finished = entry->Finish(); !finished.ok())
      return session.HostFailure("could not close the journal entry of " + SafeText(serial), finished.text());
  if (result == 0) {
    done = true;
    return kExitOk;
  }
  if (manager->LastError()->GetErrorMessage().find("已被锁定") != std::string::npos)
    return session.HostFailure("declaration " + SafeText(serial) + " was sent by another process meanwhile",
                               manager->LastError()->GetErrorMessage());
  IErrorInfo* error = manager->LastError().get();
  const std::string sentence = "the declarations were not all sent";
  // A code without a message says what it means.
  if (error->GetErrorMessage().empty())
    return session.Failed(sentence, error->GetErrorCode(),
                          NetResultMeaning(session.Host().config().dataDir, error->GetErrorCode()));
  return StoreFailure(session, sentence, error);
}

}  // namespace

SettleResult GenerateDeclarations(ModuleSession& session, const std::string& month) {
  IJWRYNDSBDeclareManager* manager = session.DeclareManager();
  if (!manager) return Exited(session.status());
  const std::string sdyf = month.empty() ? session.CurrentMonth() : month;
  Ref<IJWRYNDSBDeclareInfos> before;
  if (!LoadLatest(session, manager, sdyf, before)) return Exited(session.status());
  if (manager->GenerateDeclareInfo(sdyf, session.Progress().get()) != 0)
    return Exited(StoreFailure(session, "could not generate the declarations of " + sdyf, manager->LastError().get()));
  // What was stored is what is printed.
  Ref<IJWRYNDSBDeclareInfos> infos;
  if (!LoadLatest(session, manager, sdyf, infos)) return Exited(session.status());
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
  if (!manager) return Exited(session.status());
  std::vector<std::string> settled;
  if (!SettleDeadSends(session, manager, settled)) return Exited(session.status());
  Ref<IJWRYNDSBDeclareInfos> infos;
  if (!LoadLatest(session, manager, "", infos)) return Exited(session.status());
  SettleResult r;
  Describe(r, infos);
  r.listKey.clear();  // the list is the whole result
  r.text += Counted(infos->GetCount(), "declaration") + ".\n";
  if (!settled.empty()) {
    // The list stays the whole JSON document; the settled sends are said on text only.
    for (const std::string& line : settled) r.text += line + "\n";
  }
  return r;
}

SettleResult SendDeclarations(ModuleSession& session, const std::string& month,
                              const std::vector<std::string>& serials, bool force) {
  IJWRYNDSBDeclareManager* manager = session.DeclareManager();
  if (!manager) return Exited(session.status());
  std::vector<std::string> settled;
  if (!SettleDeadSends(session, manager, settled)) return Exited(session.status());
  Ref<IJWRYNDSBDeclareInfos> latest;
  if (!LoadLatest(session, manager, month, latest)) return Exited(session.status());

  Ref<IJWRYNDSBDeclareInfos> selected = manager->NewDeclareInfos();
  if (serials.empty()) {
    for (int32_t i = 0; i < latest->GetCount(); ++i) {
      Ref<IJWRYNDSBDeclareInfo> info = latest->GetInfo(i);
      if (info->CanDeclare() && info->GetNSRC() > 0) selected->Add(info.get());
    }
    if (selected->GetCount() == 0) {
      SettleResult r = NothingToSend(month, latest);
      r.json["settled"] = settled;
      for (const std::string& line : settled) r.text = line + "\n" + r.text;
      return r;
    }
  } else {
    for (const std::string& serial : serials) {
      Ref<IJWRYNDSBDeclareInfo> info = latest->FindByWYSBH(serial);
      if (!info) return Exited(session.HostFailure("no current declaration has the serial " + SafeText(serial)));
      if (!info->CanDeclare())
        return Exited(session.HostFailure("declaration " + SafeText(serial) + " cannot be sent", NotDeclarable(info.get())));
      selected->Add(info.get());
    }
  }
  if (!force)
    if (int status = RefuseFailingRows(session, selected.get()); status != kExitOk) return Exited(status);

  // One declaration at a time, each under its journal entry; the first that
  // is not sent ends the batch, and the count is what the sends answered.
  SendJournal journal(session.options().work);
  SettleResult r;
  int32_t sent = 0;
  std::vector<std::string> late;  // what the sends without an answer in time came to
  Ref<IJWRYNDSBDeclareInfos> shown = manager->NewDeclareInfos();
  for (int32_t i = 0; i < selected->GetCount() && r.status == kExitOk; ++i) {
    Ref<IJWRYNDSBDeclareInfo> info = selected->GetInfo(i);
    const std::string serial = info->GetWYSBH();
    bool done = false;
    std::string line;
    r.status = SendOne(session, manager, journal, info.get(), done, line);
    if (done) ++sent;
    if (!line.empty()) late.push_back(line);
    Ref<IJWRYNDSBDeclareInfos> now;
    if (!LoadLatest(session, manager, info->GetSDYF(), now)) return Exited(session.status());
    if (Ref<IJWRYNDSBDeclareInfo> stored = now->FindByWYSBH(serial)) shown->Add(stored.get());
  }
  Describe(r, shown);
  r.json["sent"] = sent;
  r.json["settled"] = settled;
  r.json["timedOut"] = late;
  for (const std::string& line : settled) r.text += line + "\n";
  for (const std::string& line : late) r.text += line + "\n";
  r.text += Counted(sent, "declaration") + " sent to the bureau.\n";
  KeepExchangeFolders(session, r);
  // The network service's last answer: the code of the bureau (or the link).
  const int netCode = session.Host().services().net->ErrorInfo()->GetErrorCode();
  if (sent > 0 && r.status == kExitOk && netCode != 0) {
    // Sent, under a code of success other than the plain one: shown.
    const std::string meaning = NetResultMeaning(session.Host().config().dataDir, netCode);
    r.json["bureauCode"] = netCode;
    r.text += "The bureau answered code " + std::to_string(netCode) + (meaning.empty() ? "" : ": " + meaning) + ".\n";
  }
  return r;
}

}  // namespace kq::app
