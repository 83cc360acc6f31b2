#include "bureau/declaration_receipt.h"

#include <algorithm>
#include <array>
#include <exception>
#include <thread>

#include "bureau/row_pipe.h"
#include "bureau/taxml_names.h"
#include "bureau/zip_members.h"
#include "kq/errors.h"

namespace kq::bureau {

DeclarationReceipt::DeclarationReceipt(const RequestHead& head, const ReceiptRules& rules)
    : head_(head), rules_(rules) {
  out_.WYSBH = head.serial;
}

DeclarationReceipt::~DeclarationReceipt() = default;

bool DeclarationReceipt::Unreadable(std::string why) {
  out_.unreadable = std::move(why);
  return false;
}

void DeclarationReceipt::NotRun(const char* name, const std::string& what) {
  Add({name, false, "not checked: " + what + " could not be read"});
}

template <class F>
void DeclarationReceipt::Needing(bool ready, const char* name, F check) {
  if (ready)
    Add(check());
  else
    NotRun(name, "the business files");
}

bool DeclarationReceipt::ReadEnvelope(const std::vector<ScratchFile*>& attachments) {
  if (attachments.size() != 1)
    return Unreadable("the request carries " + std::to_string(attachments.size()) + " attachments, not one envelope");
  Envelope env;
  ScratchFile& text = *attachments.front();
  text.Rewind();
  if (std::string why = kq::bureau::ReadEnvelope(
          rules_.schemas, [&](char* buf, int len) { return text.Read(buf, len); }, env, rules_.envelope);
      !why.empty())
    return Unreadable(why);
  zip_ = std::move(env.archive);
  auto sender = env.expand.find("nsrsbh");
  out_.sender = sender == env.expand.end() ? std::string() : sender->second;
  out_.DJXH = env.djxh;
  out_.SBLX = env.sblxDm;
  out_.BBLB = env.ywlxDm;
  envelope_ = std::move(env);
  Add({kCheckEnvelope, true, "the envelope and its declaration document are valid"});
  return true;
}

void DeclarationReceipt::ReadDeclaration(RowSink& rows) {
  try {
    ReadFiles(rows);
    if (!out_.unreadable.empty()) return;
    Describe();
    Add(CheckRequest(head_, *envelope_));
    Needing(report_ && certificate_, kCheckSender,
            [&] { return CheckSender(head_, *envelope_, *report_, *certificate_); });
    Add(CheckPassword(*envelope_, rules_.password));
    Needing(report_.has_value(), kCheckTotals, [&] { return CheckTotals(*report_); });
    Needing(report_.has_value(), kCheckRowCount, [&] { return CheckRowCount(*report_); });
    Needing(report_ && certificate_, kCheckCertificate, [&] { return CheckCertificate(*report_, *certificate_); });
    Needing(report_.has_value(), kCheckRows, [&] { return CheckRows(*report_); });
  } catch (const RangeError& e) {
    Unreadable(std::string("the declaration's amounts add up past the range of an amount: ") + e.what());
  } catch (const ReadError& e) {
    Unreadable(e.what());
  }
}

// The archive's members, then each business file through its schema and
// its reader. An archive that cannot be decoded, or unpacks past its limit,
// makes the request unreadable; other members than the four files fail
// the archive check.
void DeclarationReceipt::ReadFiles(RowSink& rows) {
  UnpackBudget budget(rules_.maxUnpackedBytes);
  ZipArchive archive(*zip_, budget);
  std::vector<std::string> names = archive.Names();
  std::string missing;
  for (const BusinessFile& f : kBusinessFiles)
    if (std::find(names.begin(), names.end(), f.name) == names.end())
      missing += (missing.empty() ? "" : ", ") + std::string(f.name);
  bool complete = false;
  if (!missing.empty())
    Add({kCheckArchive, false, "the archive lacks " + missing});
  else if (names.size() != std::size(kBusinessFiles))
    Add({kCheckArchive, false, "the archive holds " + std::to_string(names.size()) + " files, not the four business files"});
  else
    complete = true;
  if (complete) Add({kCheckArchive, true, "the archive holds the four business files"});

  if (!complete) {
    for (const BusinessFile& f : kBusinessFiles) NotRun(f.name, "the archive");
    return;
  }
  // The four files are read at once, each on a thread of its own with an
  // archive of its own over the same bytes; their outcomes are taken in
  // the files' order.
  std::array<FileOutcome, std::size(kBusinessFiles)> outcomes;
  {
    std::vector<std::jthread> readers;
    for (size_t i = 0; i < std::size(kBusinessFiles); ++i)
      readers.emplace_back([&, i] { outcomes[i] = ReadFile(kBusinessFiles[i], budget, rows); });
  }
  for (size_t i = 0; i < outcomes.size(); ++i) {
    FileOutcome& o = outcomes[i];
    if (o.error) std::rethrow_exception(o.error);
    if (!o.problem.empty()) {
      Unreadable(o.problem);
      return;
    }
  }
  for (size_t i = 0; i < outcomes.size(); ++i) {
    const std::string name = kBusinessFiles[i].name;
    const std::string& why = outcomes[i].why;
    if (name == kWithholdingReport && !report_) rows.Clear();
    if (!why.empty())
      Add({name, false, why.rfind("not ", 0) == 0 ? name + " is " + why : why});
    else
      Add({name, true, name + " is valid"});
  }
}

// One business file through its schema and its reader; what it found is
// kept in this receipt when it is valid.
DeclarationReceipt::FileOutcome DeclarationReceipt::ReadFile(const BusinessFile& f, UnpackBudget& budget,
                                                            RowSink& rows) {
  FileOutcome o;
  try {
    ZipArchive archive(*zip_, budget);
    std::unique_ptr<ZipMember> member = archive.Open(f.name);
    XmlSource source = [&](char* buf, int len) { return member->Read(buf, len); };
    const std::string name = f.name;
    try {
      if (name == kWithholdingReport) {
        // The rows are stored while the rest of the file is read.
        RowPipe pipe(rows);
        WithholdingReportReader reader(pipe, rules_.rates);
        try {
          o.why = ReadXml(rules_.schemas, f.schema, source, reader);
        } catch (...) {
          pipe.Close();  // a failure of the store, met before the reader's, is the one raised
          throw;
        }
        pipe.Close();
        if (o.why.empty()) {
          report_ = std::move(reader.Report());
          rows.Ended();
        }
      } else if (name == kSettlementDetails) {
        SettlementHeadReader reader;
        o.why = ReadXml(rules_.schemas, f.schema, source, reader);
        if (o.why.empty()) settlementHead_ = std::move(reader.head);
      } else if (name == kCertificate) {
        CertificateReader reader;
        o.why = ReadXml(rules_.schemas, f.schema, source, reader);
        if (o.why.empty()) certificate_ = std::move(reader.certificate);
      } else {
        SchemaOnly reader;
        o.why = ReadXml(rules_.schemas, f.schema, source, reader);
      }
    } catch (const ReadError& e) {
      o.why = e.what();
    }
    // The bytes themselves failing is no fault of the file's text.
    o.problem = member->Problem();
  } catch (...) {
    o.error = std::current_exception();
  }
  return o;
}

// What the declaration is: month and category from the settlement details
// (else the report's period), its rows' count and tax, the entries as read.
void DeclarationReceipt::Describe() {
  if (settlementHead_) {
    out_.SDYF = (*settlementHead_)["sdyf"];
    if (out_.BBLB.empty()) out_.BBLB = (*settlementHead_)["bblb"];
  }
  if (report_) {
    auto from = report_->head.find("skssqq");
    if (out_.SDYF.empty() && from != report_->head.end() && from->second.size() >= 7)
      out_.SDYF = from->second.substr(0, 4) + from->second.substr(5, 2);
    out_.rowCount = report_->rowCount;
    out_.tax = report_->rowSums.at("ybtse");
  }
  if (certificate_) out_.levies = certificate_->entries;
}

}  // namespace kq::bureau
