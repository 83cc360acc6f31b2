// "6043": the owed tax of the accepted declarations the bureau holds.
#include <sstream>

#include "bureau/payment_reply.h"
#include "bureau/taxml_reader.h"
#include "bureau/xml_text.h"

namespace kq::bureau {
namespace {

// Empty pieces are dropped, so "A,,B," gives A and B and an empty field gives no serials. Spaces
// are kept as part of a serial.
std::vector<std::string> SplitSerials(const std::string& field) {
  std::vector<std::string> serials;
  std::stringstream in(field);
  std::string serial;
  while (std::getline(in, serial, ','))
    if (!serial.empty()) serials.push_back(serial);
  return serials;
}

// The 15th of the month after the declaration's ("201403" -> "2014-04-15").
std::string Deadline(const std::string& sdyf) {
  // Anything but six digits gives an empty deadline, which also keeps std::stoi from throwing on
  // the parts below.
  if (sdyf.size() != 6 || sdyf.find_first_not_of("0123456789") != std::string::npos) return "";
  int year = std::stoi(sdyf.substr(0, 4)), month = std::stoi(sdyf.substr(4, 2)) + 1;
  // December rolls over: "201412" gives month 13, which becomes month 1 of 2015, so "2015-01-15".
  if (month > 12) month = 1, ++year;
  char text[32];
  std::snprintf(text, sizeof text, "%04d-%02d-15", year % 10000, month);
  return text;
}

// The list is flat: a voucher with three items gives three rows that repeat its serial, number and
// deadline. With nothing owed the grid is still written, empty.
std::string OwedFile(const std::vector<OwedVoucher>& owed) {
  std::string xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><qsxx><yzxxGrid>";
  for (const OwedVoucher& v : owed) {
    for (const OwedItem& item : v.items) {
      xml += "<yzxxGridlb>" + XmlElement("wysbh", v.WYSBH) + XmlElement("yzpzxh", v.yzpzxh) +
             XmlElement("yzpzmxxh", std::to_string(item.yzpzmxxh)) + XmlElement("ybtse", AmountText(item.ybtse)) +
             XmlElement("zsswjgDm", kCollectingOffice) + XmlElement("zsxmDm", "10106") + XmlElement("zsxmMc", "个人所得税") +
             XmlElement("zspmDm", item.zspmDm) + XmlElement("zspmMc", "工资薪金所得") +
             XmlElement("sl1", FractionText(item.sl1)) + XmlElement("skssqq", item.skssqq) +
             XmlElement("skssqz", item.skssqz) + XmlElement("jkqx", Deadline(v.SDYF)) + XmlElement("yjse", "0.00") +
             "</yzxxGridlb>";
    }
  }
  return xml + "</yzxxGrid></qsxx>";
}

}  // namespace

// Four decimals are written, then trailing zeros are cut until four characters are left: 300 goes
// from "0.0300" to "0.03", and 10000 from "1.0000" to "1.00".
std::string FractionText(int64_t value) {
  char text[32];
  std::snprintf(text, sizeof text, "%lld.%04lld", static_cast<long long>(value / 10000),
                static_cast<long long>(value % 10000));
  std::string s = text;
  while (s.size() > 4 && s.back() == '0' && s[s.size() - 2] != '.') s.pop_back();
  return s;
}

// The factor turns the fraction into percent on the same scale: 300 becomes 30000, written "3.00".
std::string PercentText(int64_t value) { return AmountText(value * 100); }

Attachment ReplyHead(const std::string& code, const std::string& message) {
  return {"SB_HEAD.xml", "<?xml version=\"1.0\" encoding=\"UTF-8\"?><head>" + XmlElement("fhdm", code) +
                             XmlElement("fhxx", message) + "</head>"};
}

PaymentReply AnswerOwedTax(PaymentLedger& ledger, const std::string& serialField,
                           const std::optional<PaymentAnswer>& form) {
  const std::string kind = form ? form->form : "";
  // Returns before the ledger is asked, so this form issues no vouchers. The "malformed" and
  // "no-head" forms spoil only the reply: their vouchers are issued and stay for the next query.
  if (kind == "no-files") return {0, "局端处理繁忙", {}};
  const std::vector<OwedVoucher> owed = ledger.OwedOn(SplitSerials(serialField));
  Attachment data{"qsxx.xml", kind == "malformed" ? "<qsxx><yzxxGrid><yzxxGridlb>" : OwedFile(owed)};
  PaymentReply reply{0, "成功", {}};
  if (kind != "no-head") reply.files.push_back(ReplyHead("000", "成功"));
  reply.files.push_back(std::move(data));
  return reply;
}

}  // namespace kq::bureau
