/*
 * Asks the bureau which taxes are owed and turns its answer into batches with levy items.
 * DoDownLoadMX collects the serials of eligible declarations, sends them in one request and hands
 * back the name of the reply's data file; DoSaveMX takes such a name, parses the file and groups
 * its entries by declaration serial. The two steps share no state here but that name, and each
 * fetches the declaration list itself, so a declaration gone from it in between is skipped.
 */
#include "src/payment/owed_tax.h"

#include "kq/base/file_system.h"
#include "src/frame/log.h"
#include "src/frame/services.h"
#include "src/payment/bureau_files.h"
#include "src/payment/pay_messages.h"
#include "src/payment/pay_register.h"
#include "src/payment/pay_steps.h"
#include "src/payment/pay_values.h"
#include "src/payment/reply_files.h"

namespace kq::pay {
namespace {

constexpr int32_t kErrRangeMonths = 2006002;
constexpr int32_t kErrRangeMonth = 2006003;
constexpr const char* kRangeTail = "由于连接税局网络异常，暂无法查询到您的欠税信息，请稍后点击【查询】按钮尝试重新获取。";

// Months are compared as text, which gives calendar order as long as they are written year first
// and with the same width, as in "202403" before "202411".
bool Eligible(IJWRYNDSBDeclareInfo* info, const std::string& from, const std::string& to) {
  const int32_t deduction = info->GetKKFKBZ();
  const std::string month = info->GetSDYF();
  return info->GetSBFKBZ() == 3 && (deduction == 0 || deduction == 2) && month >= from && month <= to;
}

// Sets the levy value `name` from the entry's field `field` when it is there.
void Apply(const XmlFields& entry, const char* field, ITaxPayG3ZSPMItem* levy, const char* name) {
  if (const std::string* v = entry.Find(field)) SetText(levy, name, *v);
}

Currency RoundedAmount(const std::string& text) {
  // Rounds to two decimals before the conversion, so "12.346" is stored as 12.35; a text that is
  // no number becomes 0.
  return Currency::FromDouble(BaseFuncs()->RoundTo(DecimalOf(text), 2));
}

// Fields the entry lacks are not set at all, whereas a number or date that is present but
// unreadable is set to its fallback: -1, 0 or the no-date value.
void FillLevyItem(const XmlFields& entry, const std::string& wysbh, ITaxPayG3ZSPMItem* levy) {
  SetText(levy, "WYSBH", wysbh);
  Apply(entry, "yzpzxh", levy, "YZPZXH");
  if (const std::string* v = entry.Find("yzpzmxxh")) SetInteger(levy, "YZPZMXXH", SerialOf(*v));
  if (const std::string* v = entry.Find("ybtse")) SetAmount(levy, "YBTSE", RoundedAmount(*v));
  Apply(entry, "zsswjgDm", levy, "ZSSWJGDM");
  Apply(entry, "zsxmDm", levy, "ZSXMDM");
  Apply(entry, "zsxmMc", levy, "ZSXMMC");
  Apply(entry, "zspmDm", levy, "ZSPMDM");
  Apply(entry, "zspmMc", levy, "ZSPMMC");
  // sl1 is a fraction and SL a percentage: "0.03" is stored as 3.
  if (const std::string* v = entry.Find("sl1")) SetAmount(levy, "SL", Currency::FromDouble(DecimalOf(*v) * 100));
  if (const std::string* v = entry.Find("skssqq")) SetDate(levy, "SKSSQ_Q", DateOf(*v));
  if (const std::string* v = entry.Find("skssqz")) SetDate(levy, "SKSSQ_Z", DateOf(*v));
  if (const std::string* v = entry.Find("jkqx")) SetDate(levy, "JKQX", DateOf(*v));
  if (const std::string* v = entry.Find("yjse")) SetAmount(levy, "SJSE", RoundedAmount(*v));
}

// A new batch of the declaration, added to items.
Ref<ITaxPayG3PCItem> NewBatch(ITaxPayG3PCItems* items, IJWRYNDSBDeclareInfo* info, const XmlFields& entry) {
  Ref<ITaxPayG3PCItem> batch = items->NewItem();
  IBusinessObject* b = batch.get();
  SetText(b, "WYSBH", info->GetWYSBH());
  SetText(b, "SDYF", info->GetSDYF());
  SetText(b, "BBLB", info->GetBBLB());
  SetInteger(b, "KKFKBZ", info->GetKKFKBZ());
  if (const std::string* v = entry.Find("yzpzxh")) SetText(b, "YZPZXH", *v);
  // AddTo reads the old total before it adds, so the totals it raises must start from 0.
  for (const char* name : {"YBTSEHJ", "YJSEHJ", "SJYNSE", "SJYJSE"}) SetAmount(b, name, Currency());
  SetDate(b, "JKRQ", LocalNow());
  SetText(b, "KKFHDM", "");
  SetText(b, "KKFHMC", "");
  // Once it is in the list, IndexOfWYSBH can find the batch for later entries with the same
  // serial, which then add their levy items to it.
  items->Add(b);
  return batch;
}

void AddTo(IBusinessObject* batch, const char* name, Currency amount) {
  // Adds the raw integers, so no fraction is lost to floating point.
  SetAmount(batch, name, Currency::FromRaw(Amount(batch, name).raw + amount.raw));
}

}  // namespace

std::string EligibleSerials(ITaxPayG3Condition* condition) {
  const std::string from = Text(condition, "SDYF_Q");
  const std::string to = Text(condition, "SDYF_Z");
  Ref<IJWRYNDSBDeclareInfos> infos = DeclarationList();
  std::string serials;
  for (int32_t i = 0; i < infos->GetCount(); ++i) {
    Ref<IJWRYNDSBDeclareInfo> info = infos->GetInfo(i);
    if (!info || !Eligible(info.get(), from, to)) continue;
    if (!serials.empty()) serials += ",";
    serials += info->GetWYSBH();
  }
  return serials;
}

Status RangeMessage(ITaxPayG3Condition* condition) {
  const std::string from = Text(condition, "SDYF_Q");
  const std::string to = Text(condition, "SDYF_Z");
  Ref<IBaseFuncs> funcs = BaseFuncs();
  const std::string first = "[" + funcs->FormatMonthText(from, "yyyy年MM月") + "]";
  if (from == to) return Status::Error(kErrRangeMonth, first + kRangeTail);
  return Status::Error(kErrRangeMonths, first + "至[" + funcs->FormatMonthText(to, "yyyy年MM月") + "]" + kRangeTail);
}

Status DoDownLoadMX(ITaxPayG3Condition* condition, std::string& fileName, IProgressView*, OwedQuery* found) {
  return RunStep(Method("DoDownLoadMX"), [&]() -> Status {
    *found = OwedQuery::kSent;
    // *found stays kSent from here on unless the list is empty, so the caller can tell an
    // incomplete reply from having nothing to ask, though RangeMessage is the answer in both
    // cases.
    const std::string serials = EligibleSerials(condition);
    if (serials.empty()) {
      *found = OwedQuery::kNothingEligible;
      return RangeMessage(condition);
    }
    Ref<INetService> net = NetService();
    Ref<INetRequest> request = net->NewRequest("6043");
    request->Head()->SetSerial(serials);
    const int32_t sent = net->Send(request.get());
    if (!Sent(sent)) {
      Ref<IErrorInfo> error = net->ErrorInfo();
      return Status::Error(error->GetErrorCode(), error->GetErrorMessage());
    }
    const ReplyFiles reply = ReplyOf(request.get());
    // Set before the completeness check, so the caller must go by the Status and not by a name
    // being present.
    fileName = reply.dataFile;
    if (!reply.Complete()) return RangeMessage(condition);
    return Status::Ok();
  });
}

Status DoSaveMX(ITaxPayG3Condition*, const std::string& fileName, IProgressView*, ITaxPayG3PCItems* items) {
  return RunStep(Method("DoSaveMX"), [&]() -> Status {
    std::string bytes;
    if (fileName.empty() || !Files().Exists(fileName) || !Files().ReadFile(fileName, &bytes).ok())
      return Status::Error(kErrNoOwedFile, kMsgNoOwedFile);
    OwedTaxFile file;
    KQ_RETURN_IF_ERROR(ReadOwedTaxFile(bytes, file));
    // Emptied only after the file was read and parsed; a bad file leaves the old items in place.
    items->Clear();
    Ref<IJWRYNDSBDeclareInfos> infos = DeclarationList();
    for (const XmlFields& entry : file.items) {
      const std::string* wysbh = entry.Find("wysbh");
      if (!wysbh) continue;
      Ref<ITaxPayG3PCItem> batch = items->Item(items->IndexOfWYSBH(*wysbh));
      if (!batch) {
        Ref<IJWRYNDSBDeclareInfo> info = infos->FindByWYSBH(*wysbh);
        if (!info) {
          LogError("[" + Method("DoSaveMX") + "]欠税明细的申报[" + *wysbh + "]不在申报列表中，已跳过。");
          continue;
        }
        batch = NewBatch(items, info.get(), entry);
      }
      Ref<ITaxPayG3ZSPMItem> levy = batch->ZSPMItems()->NewItem();
      FillLevyItem(entry, *wysbh, levy.get());
      batch->ZSPMItems()->Add(levy.get());
      const Currency owed = Amount(levy.get(), "YBTSE");
      // The owed tax counts towards two totals: entries of 100.00 and 50.25 bring both SJYNSE and
      // YBTSEHJ to 150.25.
      AddTo(batch.get(), "SJYNSE", owed);
      AddTo(batch.get(), "YBTSEHJ", owed);
      AddTo(batch.get(), "YJSEHJ", Amount(levy.get(), "SJSE"));
      // Overwritten by each entry, so the batch ends with the date of its last one.
      SetDate(batch.get(), "JKQX", Date(levy.get(), "JKQX"));
      SetInteger(batch.get(), "KKFKTBBZ", 0);
    }
    return Status::Ok();
  });
}

}  // namespace kq::pay
