/*
 * Brings stored declarations back in line with the bureau after an interrupted send.
 * SettleDeadSends lists the journal's serials and claims each through SendJournal::Take; an entry
 * claimed as Dead goes to SettleDeadSend, which checks the stored declaration, asks the bureau and
 * closes the entry. The entry's lock is held throughout, so another process taking that serial
 * meanwhile gets Busy.
 */
#include "app/send_settling.h"

#include <memory>

#include "app/output.h"

namespace kq::app {

namespace {

// A declaration locked for a network send and not yet answered by feedback.
bool AwaitsTheBureau(IJWRYNDSBDeclareInfo* info) { return info->GetSBBZ() == 2 && info->GetSBFKBZ() == 5; }

}  // namespace

// True with an empty line means there was nothing to settle; false means the failure was already
// reported through session.
bool SettleDeadSend(ModuleSession& session, IJWRYNDSBDeclareManager* manager, const std::string& serial,
                    SendJournal::Entry& entry, std::string& line) {
  const std::string name = "declaration " + SafeText(serial);
  Ref<IJWRYNDSBDeclareInfos> infos;
  if (manager->LoadObjects(infos, true, "", "", -1, -1, -1, "") != 0) {
    session.ModuleFailure("could not load the declarations", manager->LastError().get());
    return false;
  }
  Ref<IJWRYNDSBDeclareInfo> info = infos->FindByWYSBH(serial);
  if (!info || !AwaitsTheBureau(info.get())) {
    // It never got its lock, was put back, or has moved on: nothing to settle.
    if (Status done = entry.Finish(); !done.ok()) {
      session.HostFailure("could not close the journal entry of " + name, done.text());
      return false;
    }
    line.clear();
    return true;
  }
  bool held = false;
  host::NetService& net = *session.Host().services().net;
  if (const int32_t code = net.AskHeld(serial, &held); code != 0) {
    // Returning without Finish keeps the file; the lock goes when the caller drops the entry, so a
    // later Take finds it Dead again.
    line = name + ": an interrupted send cannot be settled now (" + net.ErrorInfo()->GetErrorMessage() +
           "); it stays " + info->SBStatusName() + " until a later command asks the bureau";
    return true;
  }
  // Undoes both values AwaitsTheBureau tests, 2 to 1 and 5 to 0; a held declaration is left as
  // stored.
  if (!held) {
    info->SetSBBZ(1);
    info->SetSBFKBZ(0);
    if (manager->SaveDeclareInfo(info.get()) != 0) {
      session.ModuleFailure("could not put " + name + " back to 未申报", manager->LastError().get());
      return false;
    }
  }
  // Comes after the save: a crash between them leaves an entry whose declaration no longer awaits
  // the bureau, and the next run just removes it.
  if (Status done = entry.Finish(); !done.ok()) {
    session.HostFailure("could not close the journal entry of " + name, done.text());
    return false;
  }
  line = held ? name + ": an interrupted send reached the bureau; it stays sent (申报处理中)"
              : name + ": an interrupted send did not reach the bureau; it is back to 未申报";
  return true;
}

bool SettleDeadSends(ModuleSession& session, IJWRYNDSBDeclareManager* manager, std::vector<std::string>& lines) {
  SendJournal journal(session.options().work);
  std::vector<std::string> serials;
  if (Status listed = journal.Serials(&serials); !listed.ok()) {
    session.HostFailure("could not read the send journal", listed.text());
    return false;
  }
  for (const std::string& serial : serials) {
    SendJournal::Claim claim;
    std::unique_ptr<SendJournal::Entry> entry;
    if (Status taken = journal.Take(serial, &claim, &entry); !taken.ok()) {
      session.HostFailure("could not read the send journal", taken.text());
      return false;
    }
    if (claim == SendJournal::Claim::Busy) {
      lines.push_back("declaration " + SafeText(serial) + " is being sent by another process");
      continue;
    }
    std::string line;
    // An entry can vanish between Serials and Take, which then creates an empty one; left behind,
    // it would later pass for a dead send.
    if (claim == SendJournal::Claim::New) {
      // Its send ended meanwhile; the entry just made is not one.
      if (Status done = entry->Finish(); !done.ok()) {
        session.HostFailure("could not close the journal entry of " + SafeText(serial), done.text());
        return false;
      }
      continue;
    }
    // A failure ends the loop, leaving the remaining entries in the journal for another run.
    if (!SettleDeadSend(session, manager, serial, *entry, line)) return false;
    if (!line.empty()) lines.push_back(line);
  }
  return true;
}

}  // namespace kq::app
