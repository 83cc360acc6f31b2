#include "bureau/declaration_receipt.h"

#include <map>
#include <optional>

#include "bureau/taxml_names.h"
#include "bureau/zip_members.h"
#include "host/base64.h"
#include "kq/errors.h"

namespace kq::bureau {
namespace {

// A business file larger than this is not unpacked.
constexpr size_t kMaxFileBytes = size_t(256) << 20;

class Receipt {
 public:
  Receipt(const RequestHead& head, const XmlSchemas& schemas, const std::string& password)
      : head_(head), schemas_(schemas), password_(password) {
    out_.WYSBH = head.serial;
  }

  ReceivedDeclaration Run(const std::vector<Attachment>& attachments) {
    try {
      if (!ReadEnvelope(attachments) || !ReadArchive()) return std::move(out_);
      ReadFiles(archiveComplete_);
      Describe();
      Add(CheckRequest(head_, *envelope_));
      Needing(report_ && certificate_, kCheckSender,
              [&] { return CheckSender(head_, *envelope_, *report_, *certificate_); });
      Add(CheckPassword(*envelope_, password_));
      Needing(report_.has_value(), kCheckTotals, [&] { return CheckTotals(*report_); });
      Needing(report_.has_value(), kCheckRowCount, [&] { return CheckRowCount(*report_); });
      Needing(report_ && certificate_, kCheckCertificate, [&] { return CheckCertificate(*report_, *certificate_); });
      (void)out_.Tax();  // the sum the bureau keeps must be an amount
    } catch (const RangeError& e) {
      out_.unreadable = std::string("the declaration's amounts add up past the range of an amount: ") + e.what();
    }
    return std::move(out_);
  }

 private:
  void Add(CheckOutcome c) { out_.checks.push_back(std::move(c)); }
  bool Unreadable(std::string why) {
    out_.unreadable = std::move(why);
    return false;
  }
  void NotRun(const char* name, const std::string& what) {
    Add({name, false, "not checked: " + what + " could not be read"});
  }
  template <class F>
  void Needing(bool ready, const char* name, F check) {
    if (ready)
      Add(check());
    else
      NotRun(name, "the business files");
  }

  bool ReadEnvelope(const std::vector<Attachment>& attachments) {
    if (attachments.size() != 1)
      return Unreadable("the request carries " + std::to_string(attachments.size()) + " attachments, not one envelope");
    const std::string& text = attachments.front().bytes;
    if (std::string why = schemas_.Check(text, kEnvelopeSchema); !why.empty())
      return Unreadable("the envelope is " + why);
    Envelope env;
    std::string document;
    try {
      ReadEnvelopeHead(text, env, document);
      if (std::string why = schemas_.Check(document, kDeclarationSchema); !why.empty())
        return Unreadable("the declaration document in the envelope is " + why);
      ReadDeclarationDocument(document, env);
    } catch (const ReadError& e) {
      return Unreadable(e.what());
    }
    out_.sender = env.expand["nsrsbh"];
    out_.DJXH = env.djxh;
    out_.SBLX = env.sblxDm;
    out_.BBLB = env.ywlxDm;
    envelope_ = std::move(env);
    Add({kCheckEnvelope, true, "the envelope and its declaration document are valid"});
    return true;
  }

  // False when the archive cannot be decoded; a decoded archive of other
  // members than the four files fails the archive check.
  bool ReadArchive() {
    std::optional<std::string> zip = host::Base64Decode(envelope_->ywbw);
    if (!zip) return Unreadable("ywbw is not Base64");
    try {
      files_ = ReadZipMembers(*zip, kMaxFileBytes);
    } catch (const ReadError& e) {
      return Unreadable(e.what());
    }
    std::string missing;
    for (const BusinessFile& f : kBusinessFiles)
      if (!files_.count(f.name)) missing += (missing.empty() ? "" : ", ") + std::string(f.name);
    if (!missing.empty()) {
      Add({kCheckArchive, false, "the archive lacks " + missing});
      return true;
    }
    if (files_.size() != std::size(kBusinessFiles)) {
      Add({kCheckArchive, false, "the archive holds " + std::to_string(files_.size()) + " files, not the four business files"});
      return true;
    }
    Add({kCheckArchive, true, "the archive holds the four business files"});
    archiveComplete_ = true;
    return true;
  }

  // Each file: its schema, then what the later checks need from it.
  void ReadFiles(bool archive) {
    for (const BusinessFile& f : kBusinessFiles) {
      if (!archive) {
        NotRun(f.name, "the archive");
        continue;
      }
      const std::string& text = files_.at(f.name);
      if (std::string why = schemas_.Check(text, f.schema); !why.empty()) {
        Add({f.name, false, std::string(f.name) + " is " + why});
        continue;
      }
      try {
        if (f.name == std::string(kWithholdingReport)) report_ = ReadWithholdingReport(text);
        if (f.name == std::string(kSettlementDetails)) settlementHead_ = ReadSettlementHead(text);
        if (f.name == std::string(kCertificate)) certificate_ = ReadCertificate(text);
      } catch (const ReadError& e) {
        Add({f.name, false, e.what()});
        continue;
      }
      Add({f.name, true, std::string(f.name) + " is valid"});
    }
  }

  // What the declaration is: month and category from the settlement
  // details (else the report's period), the rows and entries as read.
  void Describe() {
    if (settlementHead_) {
      out_.SDYF = (*settlementHead_)["sdyf"];
      if (out_.BBLB.empty()) out_.BBLB = (*settlementHead_)["bblb"];
    }
    if (report_) {
      auto from = report_->head.find("skssqq");
      if (out_.SDYF.empty() && from != report_->head.end() && from->second.size() >= 7)
        out_.SDYF = from->second.substr(0, 4) + from->second.substr(5, 2);
      out_.rows = report_->rows;
    }
    if (certificate_) out_.levies = certificate_->entries;
  }

  const RequestHead& head_;
  const XmlSchemas& schemas_;
  const std::string& password_;
  ReceivedDeclaration out_;
  std::optional<Envelope> envelope_;
  std::map<std::string, std::string> files_;
  bool archiveComplete_ = false;  // exactly the four business files
  std::optional<WithholdingReport> report_;
  std::optional<std::map<std::string, std::string>> settlementHead_;
  std::optional<Certificate> certificate_;
};

}  // namespace

ReceivedDeclaration ReceiveDeclaration(const RequestHead& head, const std::vector<Attachment>& attachments,
                                       const XmlSchemas& schemas, const std::string& password) {
  return Receipt(head, schemas, password).Run(attachments);
}

}  // namespace kq::bureau
