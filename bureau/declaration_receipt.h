// Receiving a declaration ("6012"): the envelope, the Base64 zip in it, the
// four business files streamed from the zip through their schemas, then the
// checks of their content. Every check is recorded, passed or not; a check
// that cannot run because an earlier one failed is recorded as failed and
// says why. A request that cannot be read at all ends with `unreadable`.
#pragma once

#include <exception>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "bureau/declaration_checks.h"
#include "bureau/envelope_reader.h"
#include "bureau/rate_table.h"
#include "bureau/scratch_file.h"
#include "bureau/received_declaration.h"
#include "bureau/taxml_names.h"
#include "bureau/xml_schemas.h"
#include "bureau/zip_members.h"

namespace kq::bureau {

struct Attachment {
  std::string name;
  std::string bytes;
};

// What the bureau reads a declaration with.
struct ReceiptRules {
  const XmlSchemas& schemas;
  const RateTables& rates;
  std::string password;         // the envelope password the bureau expects
  uint64_t maxUnpackedBytes;    // what the archive may unpack to, all members together
  EnvelopeLimits envelope;
};

class DeclarationReceipt {
 public:
  DeclarationReceipt(const RequestHead& head, const ReceiptRules& rules);
  ~DeclarationReceipt();

  // Reads the envelope and its declaration document: false when the
  // request cannot be read (Result().unreadable says why). Then Result()
  // knows the sender. The request's envelopes, of which only one is read:
  // those after the first may be null.
  bool ReadEnvelope(const std::vector<ScratchFile*>& attachments);
  // Unpacks and reads the business files, file 1's rows to the sink as
  // they come, and runs the checks; after a successful ReadEnvelope.
  void ReadDeclaration(RowSink& rows);

  const ReceivedDeclaration& Result() const { return out_; }

 private:
  void Add(CheckOutcome c) { out_.checks.push_back(std::move(c)); }
  bool Unreadable(std::string why);
  void NotRun(const char* name, const std::string& what);
  template <class F>
  void Needing(bool ready, const char* name, F check);
  // What reading one business file came to: why it is not valid (empty
  // when it is), why its bytes could not be unpacked, or what it raised.
  struct FileOutcome {
    std::string why, problem;
    std::exception_ptr error;
  };
  void ReadFiles(RowSink& rows);
  FileOutcome ReadFile(const BusinessFile& f, UnpackBudget& budget, RowSink& rows);
  void Describe();

  const RequestHead& head_;
  const ReceiptRules& rules_;
  ReceivedDeclaration out_;
  std::optional<Envelope> envelope_;
  std::unique_ptr<ScratchFile> zip_;
  std::optional<WithholdingReport> report_;
  std::optional<std::map<std::string, std::string>> settlementHead_;
  std::optional<Certificate> certificate_;
};

}  // namespace kq::bureau
