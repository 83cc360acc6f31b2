#include "app/payment.h"

#include "app/output.h"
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
  r.list = [batches](const auto& take) {
    for (int32_t i = 0; i < batches->GetCount(); ++i) take(BatchJson(batches->Item(i).get()));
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

// The owed batches into items: 0 owed, 1 nothing owed (its message in
// *nothing), else the exit status of the failure printed.
int Download(ModuleSession& session, IJWRYNDSBTaxPayManager* manager, const std::string& from, const std::string& to,
             Ref<ITaxPayG3PCItems>& items, std::string* nothing) {
  Ref<ITaxPayG3Condition> condition = Condition(manager, from, to, -1);
  if (!condition) return session.ModuleFailure("the payment service made no condition", manager->LastError().get());
  const int32_t result = manager->DownLoadMX(items, condition.get(), session.Progress().get());
  if (result == 1) {
    *nothing = manager->LastError()->GetErrorMessage();
    return 1;
  }
  if (result != 0) return session.ModuleFailure("could not fetch the owed tax", manager->LastError().get());
  return 0;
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
  std::string nothing;
  const int got = Download(session, manager, Months(session, from), Months(session, to), items, &nothing);
  if (got == 1) return NothingOwed(nothing);
  if (got != 0) return Exited(got);
  SettleResult r;
  Describe(r, items);
  r.text += Counted(items->GetCount(), "batch", "batches") + " owed.\n";
  return r;
}

SettleResult PayBatches(ModuleSession& session, const std::string& from, const std::string& to) {
  IJWRYNDSBTaxPayManager* manager = session.PayManager();
  if (!manager) return Exited(session.status());
  Ref<ITaxPayG3PCItems> items;
  std::string nothing;
  const int got = Download(session, manager, Months(session, from), Months(session, to), items, &nothing);
  if (got == 1) return NothingOwed(nothing);
  if (got != 0) return Exited(got);
  Ref<ITaxPayG3Payer> payer = manager->CreateServiceObject2();
  if (!payer) return Exited(session.ModuleFailure("the payment service made no payer", manager->LastError().get()));
  const int32_t result = manager->PayTax(payer.get(), items, session.Progress().get());
  if (result != 0 && result != 1)
    return Exited(session.ModuleFailure("the payment was not made", manager->LastError().get()));
  SettleResult r;
  Describe(r, items);
  if (result == 1) {
    r.text += "Sent; the bureau gave no deduction feedback yet: " + SafeText(OneLine(manager->LastError()->GetErrorMessage())) + "\n";
    return r;
  }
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
  return r;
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
