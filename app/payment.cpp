#include "app/payment.h"

#include <memory>
#include <vector>

#include "app/object_json.h"
#include "app/output.h"
#include "app/payment_journal.h"
#include "app/text_table.h"

namespace kq::app {

namespace {

nlohmann::json BatchJson(ITaxPayG3PCItem* batch) {
  nlohmann::json j = ObjectJson(batch);
  const int32_t flag = std::stoi(batch->GetPropTextByName("KKFKBZ"));
  j["status"] = SafeText(batch->KKFKBZName(flag));
  nlohmann::json items = nlohmann::json::array();
  Ref<ITaxPayG3ZSPMItems> levy = batch->ZSPMItems();
  for (int32_t i = 0; i < levy->GetCount(); ++i) items.push_back(ObjectJson(levy->Item(i).get()));
  j["items"] = items;
  return j;
}

// The batches as text and as the JSON list (the whole result).
void Describe(SettleResult& r, const Ref<ITaxPayG3PCItems>& batches) {
  r.list = [batches](JsonWriter& w) {
    for (int32_t i = 0; i < batches->GetCount(); ++i) w.Value(BatchJson(batches->Item(i).get()));
  };
  using Align = TextTable::Align;
  TextTable table({{"WYSBH"}, {"SDYF"}, {"BBLB"}, {"YZPZXH"}, {"items", Align::Right}, {"SJYNSE", Align::Right},
                   {"SJYJSE", Align::Right}, {"JKQX"}, {"DZSPHM"}, {"status"}});
  for (int32_t i = 0; i < batches->GetCount(); ++i) {
    Ref<ITaxPayG3PCItem> b = batches->Item(i);
    const int32_t flag = std::stoi(b->GetPropTextByName("KKFKBZ"));
    table.AddRow({SafeText(b->GetPropTextByName("WYSBH")), b->GetPropTextByName("SDYF"), b->GetPropTextByName("BBLB"),
                  SafeText(b->GetPropTextByName("YZPZXH")), std::to_string(b->ZSPMItems()->GetCount()),
                  b->GetPropTextByName("SJYNSE"), b->GetPropTextByName("SJYJSE"), b->GetPropTextByName("JKQX"),
                  SafeText(b->GetPropTextByName("DZSPHM")), SafeText(b->KKFKBZName(flag))});
  }
  if (!table.empty()) r.text += table.Render();
}

Ref<ITaxPayG3Condition> Condition(IJWRYNDSBTaxPayManager* manager, const std::string& from, const std::string& to,
                                  int status) {
  Ref<ITaxPayG3Condition> condition = manager->CreateServiceObject1();
  if (!condition) return condition;
  condition->SetPropTextByName("SDYF_Q", from);
  condition->SetPropTextByName("SDYF_Z", to);
  condition->SetPropTextByName("KKFKBZ", std::to_string(status));
  return condition;
}

// The owed batches into items, or *none with its message in *nothing;
// kExitOk, or the exit status of the failure printed.
int Download(ModuleSession& session, IJWRYNDSBTaxPayManager* manager, const std::string& from, const std::string& to,
             Ref<ITaxPayG3PCItems>& items, bool* none, std::string* nothing) {
  *none = false;
  Ref<ITaxPayG3Condition> condition = Condition(manager, from, to, -1);
  if (!condition) return session.ModuleFailure("the payment service made no condition", manager->LastError().get());
  const int32_t result = manager->DownLoadMX(items, condition.get(), session.Progress().get());
  if (result == 1) {
    *none = true;
    *nothing = manager->LastError()->GetErrorMessage();
    return kExitOk;
  }
  if (result != 0) return session.ModuleFailure("could not fetch the owed tax", manager->LastError().get());
  return kExitOk;
}

// The batches of payments whose feedback was never stored (a kill, a
// failure, no feedback yet), from their journal entries, into interrupted;
// their entries held in entries, one line each in notes. An entry whose
// declaration is no longer accepted is dropped, said.
int TakeInterrupted(ModuleSession& session, SendJournal& journal, ITaxPayG3PCItems* interrupted,
                    std::vector<std::unique_ptr<SendJournal::Entry>>& entries, std::vector<std::string>& notes) {
  std::vector<std::string> serials;
  if (Status listed = journal.Serials(&serials); !listed.ok())
    return session.HostFailure("could not read the payment journal", listed.text());
  if (serials.empty()) return kExitOk;
  IJWRYNDSBDeclareManager* declarations = session.DeclareManager();
  if (!declarations) return session.status();
  Ref<IJWRYNDSBDeclareInfos> infos;
  if (declarations->LoadObjects(infos, true, "", "", -1, -1, -1, "") != 0 || !infos)
    return session.ModuleFailure("could not load the declarations", declarations->LastError().get());
  for (const std::string& serial : serials) {
    SendJournal::Claim claim;
    std::unique_ptr<SendJournal::Entry> entry;
    if (Status taken = journal.Take(serial, &claim, &entry); !taken.ok())
      return session.HostFailure("could not read the payment journal", taken.text());
    if (claim == SendJournal::Claim::Busy) continue;  // another process pays it now
    if (claim == SendJournal::Claim::New) {
      // Its payment ended meanwhile; the entry just made is not one.
      if (Status done = entry->Finish(); !done.ok()) return session.HostFailure("could not close a journal entry", done.text());
      continue;
    }
    Ref<IJWRYNDSBDeclareInfo> info = infos->FindByWYSBH(serial);
    if (!info || info->GetSBFKBZ() != 3) {
      // Nothing of it can be paid: the entry goes.
      if (Status done = entry->Finish(); !done.ok()) return session.HostFailure("could not close a journal entry", done.text());
      notes.push_back(SafeText(serial) + ": an interrupted payment is dropped: its declaration is no longer accepted");
      continue;
    }
    std::string text;
    Status read = journal.Read(serial, &text);
    if (read.ok()) read = AddBatchFromEntry(text, interrupted);
    if (!read.ok()) return session.HostFailure("could not read the payment journal entry of " + SafeText(serial), read.text());
    notes.push_back(SafeText(serial) + ": an interrupted payment is paid again (the bureau deducts a voucher once)");
    entries.push_back(std::move(entry));
  }
  return kExitOk;
}

// Pays items in one request: 0 with each batch's outcome said in r (and
// the batches added to shown), the refused ones making r's status 1; the
// journal entries are settled once the feedback is stored. Else the exit
// status of the failure printed; the entries stay for a later pay send.
int PayRequest(ModuleSession& session, IJWRYNDSBTaxPayManager* manager, ITaxPayG3Payer* payer,
               Ref<ITaxPayG3PCItems>& items, std::vector<std::unique_ptr<SendJournal::Entry>>& entries,
               ITaxPayG3PCItems* shown, SettleResult& r) {
  const int32_t result = manager->PayTax(payer, items, session.Progress().get());
  if (result != 0 && result != 1) {
    return session.ModuleFailure("the payment was not made; a later pay send pays its batches again, and the "
                                 "bureau deducts a voucher once",
                                 manager->LastError().get());
  }
  for (int32_t i = 0; i < items->GetCount(); ++i) shown->Add(items->Item(i).get());
  if (result == 1) {
    r.text += "Sent; the bureau gave no deduction feedback yet: " +
              SafeText(OneLine(manager->LastError()->GetErrorMessage())) + "\nA later pay send asks for it again.\n";
    return kExitOk;
  }
  // The feedback is stored: the entries of this request are settled.
  for (const auto& entry : entries)
    if (Status done = entry->Finish(); !done.ok()) session.LogError("could not close a payment journal entry", done.text());
  int refused = 0;
  for (int32_t i = 0; i < items->GetCount(); ++i) {
    Ref<ITaxPayG3PCItem> b = items->Item(i);
    const std::string code = b->GetPropTextByName("KKFHDM");
    const std::string who = SafeText(b->GetPropTextByName("WYSBH"));
    if (code == "000") {
      r.text += who + ": deducted " + b->GetPropTextByName("SJYJSE") + " (receipt " +
                SafeText(b->GetPropTextByName("DZSPHM")) + ").\n";
    } else {
      ++refused;
      r.text += who + ": not deducted: " + SafeText(b->GetPropTextByName("KKFHMC")) + " (code " + SafeText(code) + ").\n";
    }
  }
  if (refused > 0) {
    r.status = kExitFailure;
    RecordFailure(kCodeRefused, Counted(refused, "batch", "batches") + " not deducted");
  }
  return kExitOk;
}

SettleResult NothingOwed(const std::string& message) {
  SettleResult r;
  r.json = nlohmann::json::array();
  r.text = "Nothing owed: " + SafeText(message) + "\n";
  return r;
}

std::string Months(ModuleSession& session, const std::string& month) {
  return month.empty() ? session.CurrentMonth() : month;
}

}  // namespace

SettleResult OwedBatches(ModuleSession& session, const std::string& from, const std::string& to) {
  IJWRYNDSBTaxPayManager* manager = session.PayManager();
  if (!manager) return Exited(session.status());
  Ref<ITaxPayG3PCItems> items;
  bool none = false;
  std::string nothing;
  if (int status = Download(session, manager, Months(session, from), Months(session, to), items, &none, &nothing);
      status != kExitOk)
    return Exited(status);
  if (none) return NothingOwed(nothing);
  SettleResult r;
  Describe(r, items);
  r.text += Counted(items->GetCount(), "batch", "batches") + " owed.\n";
  return r;
}

SettleResult PayBatches(ModuleSession& session, const std::string& from, const std::string& to) {
  IJWRYNDSBTaxPayManager* manager = session.PayManager();
  if (!manager) return Exited(session.status());
  Ref<ITaxPayG3Payer> payer = manager->CreateServiceObject2();
  if (!payer) return Exited(session.ModuleFailure("the payment service made no payer", manager->LastError().get()));
  SendJournal journal = PaymentJournal(session.options().work);
  SettleResult r;
  Ref<ITaxPayG3PCItems> shown = manager->CreatePCItems();  // every batch paid in this run
  Ref<ITaxPayG3PCItems> interrupted = manager->CreatePCItems();
  if (!shown || !interrupted)
    return Exited(session.ModuleFailure("the payment service made no batch list", manager->LastError().get()));

  // First the payments whose feedback was never stored, in a request of
  // their own, so that the bureau's deduction reaches the register whatever
  // it now lists as owed.
  std::vector<std::unique_ptr<SendJournal::Entry>> held;
  std::vector<std::string> notes;
  if (int status = TakeInterrupted(session, journal, interrupted.get(), held, notes); status != kExitOk)
    return Exited(status);
  for (const std::string& note : notes) r.text += note + "\n";
  if (interrupted->GetCount() > 0) {
    if (int status = PayRequest(session, manager, payer.get(), interrupted, held, shown.get(), r); status != kExitOk)
      return Exited(status);
  }

  // Then what the bureau lists as owed, each batch under a journal entry
  // of its own before it is sent.
  // What was paid is said also when what follows fails.
  const auto said = [&r, &shown]() {
    const std::string text = r.text;
    r.text.clear();
    Describe(r, shown);
    r.text += text;
    return r;
  };
  Ref<ITaxPayG3PCItems> owed;
  bool none = false;
  std::string nothing;
  if (int status = Download(session, manager, Months(session, from), Months(session, to), owed, &none, &nothing);
      status != kExitOk) {
    if (shown->GetCount() == 0) return Exited(status);
    r.status = status;
    return said();
  }
  Ref<ITaxPayG3PCItems> items = manager->CreatePCItems();
  if (!items) {
    r.status = session.ModuleFailure("the payment service made no batch list", manager->LastError().get());
    return said();
  }
  std::vector<std::unique_ptr<SendJournal::Entry>> entries;
  for (int32_t i = 0; !none && i < owed->GetCount(); ++i) {
    Ref<ITaxPayG3PCItem> batch = owed->Item(i);
    const std::string serial = batch->GetPropTextByName("WYSBH");
    if (interrupted->IndexOfWYSBH(serial) >= 0) continue;  // paid again above, its feedback still to come
    SendJournal::Claim claim;
    std::unique_ptr<SendJournal::Entry> entry;
    if (Status taken = journal.Take(serial, &claim, &entry, BatchEntryText(batch.get())); !taken.ok()) {
      r.status = session.HostFailure("could not keep the payment journal", taken.text());
      return said();
    }
    if (claim == SendJournal::Claim::Busy) {
      r.text += SafeText(serial) + ": being paid by another process; left out\n";
      continue;
    }
    entries.push_back(std::move(entry));
    items->Add(batch.get());
  }
  if (items->GetCount() > 0) {
    if (int status = PayRequest(session, manager, payer.get(), items, entries, shown.get(), r); status != kExitOk) {
      r.status = status;
      return said();
    }
  } else if (shown->GetCount() == 0) {
    SettleResult n = none ? NothingOwed(nothing) : SettleResult{};
    n.text = r.text + n.text;
    return n;
  }
  return said();
}

SettleResult ListPayments(ModuleSession& session, const std::string& from, const std::string& to, int status) {
  IJWRYNDSBTaxPayManager* manager = session.PayManager();
  if (!manager) return Exited(session.status());
  Ref<ITaxPayG3Condition> condition = Condition(manager, from, to, status);
  if (!condition) return Exited(session.ModuleFailure("the payment service made no condition", manager->LastError().get()));
  Ref<ITaxPayG3PCItems> items;
  if (manager->LoadObjects(condition.get(), items, nullptr) != 0)
    return Exited(session.ModuleFailure("could not load the payments", manager->LastError().get()));
  SettleResult r;
  Describe(r, items);
  r.text += Counted(items->GetCount(), "payment") + ".\n";
  return r;
}

}  // namespace kq::app
