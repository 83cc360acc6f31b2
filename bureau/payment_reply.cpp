// "6044": the payment request read for real, each voucher checked and
// deducted once, the deduction feedback answered.
#include <pugixml.hpp>

#include "bureau/payment_reply.h"
#include "bureau/taxml_reader.h"
#include "bureau/xml_text.h"

namespace kq::bureau {
namespace {

struct PaymentRequest {
  std::string djxh, sfxyh, zgswjgDm;
  std::vector<std::string> vouchers;
};

// The request file: the one attachment, as the link carries it.
bool RequestBytes(const std::vector<Attachment>& attachments, std::string& bytes, std::string& why) {
  if (attachments.size() != 1) {
    why = "缴款请求应有一个附件。";
    return false;
  }
  bytes = attachments.front().bytes;
  return true;
}

std::string TextOf(const pugi::xml_node& node) { return node.text().get(); }

bool ReadRequest(const std::string& bytes, PaymentRequest& request, std::string& why) {
  pugi::xml_document doc;
  // Unparsable bytes and a wrong root element get the same refusal.
  if (!doc.load_buffer(bytes.data(), bytes.size()) || std::string(doc.document_element().name()) != "kkqq") {
    why = "缴款请求文件不是kkqq文档。";
    return false;
  }
  pugi::xml_node root = doc.document_element();
  // pugixml gives empty text for a missing element, so absence shows only in later tests: sfxyh
  // below, djxh when CheckVouchers compares it with the voucher's registration.
  request.djxh = TextOf(root.child("djxh"));
  request.sfxyh = TextOf(root.child("sfxyh"));
  request.zgswjgDm = TextOf(root.child("zgswjgDm"));
  // A missing grid simply yields no entries, so the test below covers both a missing and an empty
  // one.
  for (pugi::xml_node entry : root.child("yzpzxhGrid").children("yzpzxhGridlb"))
    request.vouchers.push_back(TextOf(entry.child("yzpzxh")));
  if (request.vouchers.empty()) {
    why = "缴款请求中没有应征凭证。";
    return false;
  }
  if (request.sfxyh.empty()) {
    why = "缴款请求中没有三方协议号。";
    return false;
  }
  return true;
}

// Each voucher must be one the bureau issued on a declaration of the payer
// (its registration), with tax owed. One deducted before is answered with
// that deduction (below), never deducted again.
bool CheckVouchers(PaymentLedger& ledger, const PaymentRequest& request, std::vector<OwedVoucher>& vouchers,
                   std::string& why) {
  // The whole list is checked before AnswerPayment deducts anything, so one bad voucher refuses
  // the request and leaves the good ones undeducted.
  for (const std::string& serial : request.vouchers) {
    std::optional<OwedVoucher> voucher = ledger.Voucher(serial);
    if (!voucher) {
      why = "应征凭证序号[" + serial + "]不存在。";
      return false;
    }
    if (voucher->DJXH != request.djxh) {
      why = "应征凭证序号[" + serial + "]不属于登记序号[" + request.djxh + "]。";
      return false;
    }
    if (voucher->items.empty()) {
      why = "应征凭证序号[" + serial + "]无应缴税款。";
      return false;
    }
    vouchers.push_back(std::move(*voucher));
  }
  return true;
}

// The number is passed apart from the voucher so that the "unknown-voucher" form can show another
// one. The rate goes out in percent here ("3.00"), while the owed tax file gives the fraction
// ("0.03").
std::string TaxItems(const OwedVoucher& voucher, const std::string& yzpzxh) {
  std::string xml = "<szmxGrid>";
  for (const OwedItem& item : voucher.items)
    xml += "<szmxGridlb>" + XmlElement("yzpzxh", yzpzxh) + XmlElement("yzpzmxxh", std::to_string(item.yzpzmxxh)) +
           XmlElement("ybtse", AmountText(item.ybtse)) + XmlElement("skgkDm", kTreasury) +
           XmlElement("zsswjgDm", kCollectingOffice) + XmlElement("zspmDm", item.zspmDm) +
           XmlElement("zspmMc", "工资薪金所得") + XmlElement("sl", PercentText(item.sl1)) +
           XmlElement("skssqq", item.skssqq) + XmlElement("skssqz", item.skssqz) + "</szmxGridlb>";
  return xml + "</szmxGrid>";
}

// The amount is what was deducted for the whole voucher; the items below it list the tax owed,
// even when the deduction failed and the amount is 0.
std::string Entry(const std::string& dzsphm, const std::string& code, const std::string& message, int64_t amount,
                  const OwedVoucher& voucher, const std::string& yzpzxh) {
  return "<yzxxGridlb>" + XmlElement("dzsphm", dzsphm) + XmlElement("kkfhDm", code) + XmlElement("kkfhmc", message) +
         XmlElement("sjse", AmountText(amount)) + TaxItems(voucher, yzpzxh) + "</yzxxGridlb>";
}

std::string Feedback(const std::string& entries) {
  return "<?xml version=\"1.0\" encoding=\"UTF-8\"?><kkfk><yzxxGrid>" + entries + "</yzxxGrid></kkfk>";
}

}  // namespace

PaymentReply AnswerPayment(PaymentLedger& ledger, FeedbackState& feedback, const std::vector<Attachment>& attachments,
                           const std::optional<PaymentAnswer>& form) {
  std::string bytes, why;
  PaymentRequest request;
  std::vector<OwedVoucher> vouchers;
  // Each step fills what the next one reads, and the first failure leaves its reason in why. This
  // runs before the set form is looked at, so an invalid request is refused whatever form is set.
  if (!RequestBytes(attachments, bytes, why) || !ReadRequest(bytes, request, why) ||
      !CheckVouchers(ledger, request, vouchers, why))
    return {9999, why, {}};

  const std::string kind = form ? form->form : "";
  // Nothing has been deducted yet, so the same request can be sent again and paid normally.
  if (kind == "no-files") return {0, "局端处理繁忙", {}};
  std::string entries;
  for (const OwedVoucher& v : vouchers) {
    // This also catches a voucher listed twice in one request: its second entry repeats the first
    // deduction, with no second feedback.
    if (std::optional<VoucherDeduction> before = ledger.DeductionOf(v.yzpzxh)) {
      // A payment whose answer was lost comes again: its first deduction
      // is the answer, and nothing more is deducted or reported.
      entries += Entry(before->dzsphm, "000", "扣款成功", before->amount, v, v.yzpzxh);
    } else if (kind == "deduction-failed") {
      // The set form may leave the code or the message empty; each has its own default.
      const std::string code = form->returnCode.empty() ? "101" : form->returnCode;
      const std::string message = form->message.empty() ? "账户余额不足" : form->message;
      entries += Entry("", code, message, 0, v, v.yzpzxh);
      // Flag 2 with 0 paid reports the failure. The ledger records nothing, so a later request can
      // still deduct this voucher.
      feedback.AddDeduction({v.WYSBH, 2, v.Total(), 0, message});
    } else if (kind == "unknown-voucher") {
      // Claims success under a number other than the one requested, with no receipt; neither the
      // ledger nor the feedback is touched.
      entries += Entry("", "000", "扣款成功", v.Total(), v, "YZ999999999999");
    } else {
      // Each voucher is committed on its own. If a later one raises an error, the earlier
      // deductions stand, and a repeated request is answered with them.
      const VoucherDeduction d = ledger.Deduct(v.yzpzxh, request.sfxyh);
      entries += Entry(d.dzsphm, "000", "扣款成功", d.amount, v, v.yzpzxh);
      feedback.AddDeduction({v.WYSBH, 1, v.Total(), d.amount, "扣款成功"});
    }
  }
  PaymentReply reply{0, "成功", {}};
  // The "no-head" and "malformed" forms act only here, after the deductions were made and
  // reported, so a sender that tries again gets the first deductions back.
  if (kind != "no-head") reply.files.push_back(ReplyHead("000", "成功"));
  reply.files.push_back({"kkfk.xml", kind == "malformed" ? std::string("<kkfk><yzxxGrid>") : Feedback(entries)});
  return reply;
}

}  // namespace kq::bureau
