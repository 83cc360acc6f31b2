/*
 * Asks the bureau to deduct the tax of a list of batches and works its answer into those batches
 * and the tables. DoPayTax writes kkqq.xml through BuildKKQQFile, sends it as an attachment and
 * reports in a PayReply whether a feedback file came back. DealWithKKFK then takes that file's
 * path and the same kind of batch list: it parses the file, matches each entry to a batch, applies
 * the entries in memory and stores the result through UpdateJKZB and UpdateSBZB. The public steps
 * run inside RunStep, so an exception raised in them becomes a Status.
 */
#include "src/payment/pay_request.h"

#include "kq/base/file_system.h"
#include "platform/codepage.h"
#include "src/frame/db_transaction.h"
#include "src/frame/log.h"
#include "src/frame/services.h"
#include "src/payment/bureau_files.h"
#include "src/payment/pay_messages.h"
#include "src/payment/pay_steps.h"
#include "src/payment/pay_store.h"
#include "src/payment/pay_values.h"
#include "src/payment/reply_files.h"

namespace kq::pay {
namespace {

constexpr int32_t kErrNoBatch = 2006007;
constexpr int32_t kErrNoPayItem = 2006009;
constexpr int32_t kErrUnknownVoucher = 2006012;
constexpr const char* kMsgNoBatch = "生成扣款请求文件失败！具体信息：不存在应征明细数据！";
constexpr const char* kMsgNoPayItem = "处理扣款反馈信息出错！具体信息：获取缴款明细信息失败！";
constexpr const char* kMsgUnknownVoucher = "处理扣款反馈信息出错！具体信息：应征凭证序号不存在！";
// The entry clerk's code of a request the system makes.
constexpr const char* kClerk = "99999999999";

std::string Escaped(const std::string& value) { return BaseFuncs()->XmlEscape(value); }

// Brings an amount text to two decimals before it becomes a Currency: "12.344" gives 12.34.
Currency Rounded(const std::string& text) { return Currency::FromDouble(BaseFuncs()->RoundTo(DecimalOf(text), 2)); }

// A field absent from the feedback leaves the object's value alone, while one that is present but
// empty overwrites it with an empty text.
void ApplyText(const XmlFields& fields, const char* field, IBusinessObject* object, const char* name) {
  if (const std::string* v = fields.Find(field)) SetText(object, name, *v);
}

void ApplyTaxItem(const XmlFields& item, ITaxPayG3PCItem* batch, ITaxPayG3ZSPMItems* levyItems) {
  const std::string* serial = item.Find("yzpzmxxh");
  const int32_t yzpzmxxh = SerialOf(serial ? *serial : std::string());
  // The levy item is looked up by its serial within the batch, so feedback received again updates
  // the item it filled before instead of adding another. A serial the list does not hold has to
  // yield a null item here, which leads to a new one that takes its WYSBH from the batch.
  Ref<ITaxPayG3ZSPMItem> levy = levyItems->Item(levyItems->IndexOfYZPZMXXH(yzpzmxxh));
  if (!levy) {
    levy = levyItems->AddNew();
    SetText(levy.get(), "WYSBH", Text(batch, "WYSBH"));
  }
  IBusinessObject* l = levy.get();
  SetInteger(l, "YZPZMXXH", yzpzmxxh);
  ApplyText(item, "yzpzxh", l, "YZPZXH");
  // The one amount fills both YBTSE and SJSE; without it both keep what they had.
  if (const std::string* v = item.Find("ybtse")) {
    SetAmount(l, "YBTSE", Rounded(*v));
    SetAmount(l, "SJSE", Rounded(*v));
  }
  ApplyText(item, "skgkDm", l, "SKGKDM");
  ApplyText(item, "zsswjgDm", l, "ZSSWJGDM");
  ApplyText(item, "zspmDm", l, "ZSPMDM");
  ApplyText(item, "zspmMc", l, "ZSPMMC");
  if (const std::string* v = item.Find("sl")) SetAmount(l, "SL", Rounded(*v));
  if (const std::string* v = item.Find("skssqq")) SetDate(l, "SKSSQ_Q", DateOf(*v));
  if (const std::string* v = item.Find("skssqz")) SetDate(l, "SKSSQ_Z", DateOf(*v));
}

// The receipt of a deduction the batch holds from an earlier feedback, or
// empty.
std::string HeldReceipt(ITaxPayG3PCItem* batch) {
  return Text(batch, "KKFHDM") == "000" ? Text(batch, "DZSPHM") : std::string();
}

// heldReceipt: the batch's receipt before this feedback. The bureau answers
// a payment made again with the deduction it made before: that receipt's
// amount is in the batch already and is not counted twice.
void ApplyEntry(const DeductionEntry& entry, ITaxPayG3PCItem* batch, const std::string& heldReceipt) {
  IBusinessObject* b = batch;
  const std::string* receipt = entry.fields.Find("dzsphm");
  // Decided before the next line replaces DZSPHM. Say the batch holds receipt "A1" with SJYJSE
  // 100.00: an entry with "A1" leaves 100.00, while a successful entry with "A2" and sjse 50.00
  // makes it 150.00. With no held receipt nothing is treated as a repeat.
  const bool counted = receipt && !heldReceipt.empty() && *receipt == heldReceipt;
  ApplyText(entry.fields, "dzsphm", b, "DZSPHM");
  ApplyText(entry.fields, "kkfhmc", b, "KKFHMC");
  ApplyText(entry.fields, "kkfhDm", b, "KKFHDM");
  // Reads KKFHDM from the batch after the entry's code was applied above, so the test sees the new
  // code; moving it up would judge the entry by the previous answer. Amounts that belong to a
  // failed deduction are not added.
  if (const std::string* v = entry.fields.Find("sjse"); v && !counted && Text(b, "KKFHDM") == "000")
    SetAmount(b, "SJYJSE", Currency::FromRaw(Amount(b, "SJYJSE").raw + Rounded(*v).raw));
  SetInteger(b, "KKFKTBBZ", 1);
  Ref<ITaxPayG3ZSPMItems> levyItems = batch->ZSPMItems();
  for (const XmlFields& item : entry.taxItems) ApplyTaxItem(item, batch, levyItems.get());
}

// The batch each entry pays, checked for every entry before any is applied.
Status MatchEntries(const DeductionFeedback& feedback, ITaxPayG3PCItems* items,
                    std::vector<Ref<ITaxPayG3PCItem>>& batches) {
  // Fills batches in step with feedback.entries: batches[i] is what entry i pays, and DealWithKKFK
  // relies on the equal indexes. Two entries may name the same batch, which then appears twice.
  for (const DeductionEntry& entry : feedback.entries) {
    if (!entry.complete) return Status::Error(kErrBadFile, kMsgBadFile);
    // Dereferenced without a test, so complete must guarantee at least one tax item and a yzpzxh
    // in the first. Only that first item's voucher decides the batch.
    const std::string& voucher = *entry.taxItems.front().Find("yzpzxh");
    const int32_t index = items->IndexOfYZPZXH(voucher);
    if (index < 0) {
      LogError("[" + Method("DealWithKKFK") + "]扣款反馈的应征凭证序号[" + voucher + "]不属于任何缴款批次，未作任何更改。");
      return Status::Error(kErrUnknownVoucher, kMsgUnknownVoucher);
    }
    Ref<ITaxPayG3PCItem> batch = items->Item(index);
    if (!batch) return Status::Error(kErrNoPayItem, kMsgNoPayItem);
    batches.push_back(batch);
  }
  return Status::Ok();
}

std::string BusyText(ITaxPayG3PCItems* items) {
  std::string text;
  for (int32_t i = 0; i < items->GetCount(); ++i) {
    Ref<ITaxPayG3PCItem> batch = items->Item(i);
    text += "[" + Text(batch.get(), "SDYF") + "][" + Text(batch.get(), "BBLB") + "]\n\r";
  }
  return text + "如上报表由于局端处理繁忙未获取到扣款成功反馈，" + "下次登陆系统将自动获取！稍后您也可点击【扣款反馈】进行获取！";
}

}  // namespace

std::string KKQQText(ITaxPayG3Payer* payer, ITaxPayG3PCItems* items) {
  std::string vouchers;
  // Values are escaped one by one before they are joined, since escaping the finished text would
  // also destroy the tags.
  for (int32_t i = 0; i < items->GetCount(); ++i)
    vouchers += "<yzpzxhGridlb>  <yzpzxh>" + Escaped(Text(items->Item(i).get(), "YZPZXH")) + "</yzpzxh></yzpzxhGridlb>";
  const std::string text = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><kkqq>  <djxh>" + Escaped(Text(payer, "DJXH")) +
                           "</djxh>  <yzpzxhGrid>    " + vouchers + "  </yzpzxhGrid>  <sfxyh>" +
                           Escaped(Text(payer, "SFXYH")) + "</sfxyh>  <zgswjgDm>" + Escaped(Text(payer, "ZGSWJGDM")) +
                           "</zgswjgDm>  <lrrDm>" + kClerk + "</lrrDm></kkqq>";
  // Built in the system's code page: what GBK cannot hold does not survive.
  return platform::GbkToUtf8(platform::Utf8ToGbk(text));
}

Status BuildKKQQFile(ITaxPayG3Payer* payer, ITaxPayG3PCItems* items, std::string& fileName) {
  return RunStep(Method("BuildKKQQFile"), [&]() -> Status {
    if (items->GetCount() == 0) return Status::Error(kErrNoBatch, kMsgNoBatch);
    // The name is appended directly, so WorkDir() has to end with a separator. It is also fixed,
    // so each request replaces the file of the one before, and fileName is set even when the write
    // then fails.
    fileName = AppEnvironment()->WorkDir() + "kkqq.xml";
    const Status written = Files().WriteFileAtomic(fileName, KKQQText(payer, items));
    if (!written.ok()) {
      LogError("[" + Method("BuildKKQQFile") + "]" + written.text());
      return Status::Error(kErrCaught, "[" + Method("BuildKKQQFile") + "]" + written.text());
    }
    return Status::Ok();
  });
}

Status DoPayTax(ITaxPayG3Payer* payer, ITaxPayG3PCItems* items, IProgressView*, PayReply& reply) {
  return RunStep(Method("DoPayTax"), [&]() -> Status {
    // Reset first, so that a failed build or send does not leave the caller with the feedback file
    // of an earlier request.
    reply = PayReply();
    Ref<INetService> net = NetService();
    Ref<INetRequest> request = net->NewRequest("6044");
    std::string fileName;
    KQ_RETURN_IF_ERROR(BuildKKQQFile(payer, items, fileName));
    Ref<INetAttachments> attachments = request->Attachments();
    Ref<INetAttachItem> file = attachments->NewItem();
    file->SetName("CompressedFile_" + BaseFuncs()->NewUniqueId() + ".zip");
    file->SetPath(fileName);
    attachments->Add(file.get());
    if (!Sent(net->Send(request.get()))) {
      Ref<IErrorInfo> error = net->ErrorInfo();
      return Status::Error(error->GetErrorCode(), error->GetErrorMessage());
    }
    const ReplyFiles files = ReplyOf(request.get());
    // A sent request without reply files is still OK, so the caller must look at reply.busy before
    // it uses feedbackFile, which is empty in this case.
    if (files.count == 0) {
      reply.busy = true;
      reply.busyText = BusyText(items);
      return Status::Ok();
    }
    reply.feedbackFile = files.dataFile;
    // An incomplete reply is also answered with OK and only flagged. If it is the feedback file
    // that is missing, DealWithKKFK rejects the empty path with kErrNoFeedbackFile.
    reply.incomplete = !files.Complete();
    return Status::Ok();
  });
}

Status DealWithKKFK(ITaxPayG3PCItems* items, const std::string& feedbackFile, IProgressView*, std::string& lines) {
  return RunStep(Method("DealWithKKFK"), [&]() -> Status {
    lines.clear();
    std::string bytes;
    if (feedbackFile.empty() || !Files().Exists(feedbackFile) || !Files().ReadFile(feedbackFile, &bytes).ok())
      return Status::Error(kErrNoFeedbackFile, kMsgNoFeedbackFile);
    DeductionFeedback feedback;
    KQ_RETURN_IF_ERROR(ReadDeductionFeedback(bytes, feedback));
    std::vector<Ref<ITaxPayG3PCItem>> batches;
    KQ_RETURN_IF_ERROR(MatchEntries(feedback, items, batches));
    std::vector<std::string> held;
    // Collected for the whole list before the first entry is applied, because ApplyEntry
    // overwrites the receipt and the code this is read from. Two entries of one batch are thus
    // both compared with the receipt from before this feedback: if it held none, entries of 30.00
    // and 20.00 under one receipt add up to 50.00.
    for (const Ref<ITaxPayG3PCItem>& batch : batches) held.push_back(HeldReceipt(batch.get()));
    for (size_t i = 0; i < batches.size(); ++i) ApplyEntry(feedback.entries[i], batches[i].get(), held[i]);
    // Opened only after parsing and matching have passed. Both updates write the whole list,
    // including batches the feedback did not mention, and Commit is reached only when both
    // succeed; a failed one returns before it.
    DbTransaction transaction(DB().get());
    KQ_RETURN_IF_ERROR(UpdateJKZB(items, nullptr));
    KQ_RETURN_IF_ERROR(UpdateSBZB(items, 1, lines));
    transaction.Commit();
    return Status::Ok();
  });
}

}  // namespace kq::pay
