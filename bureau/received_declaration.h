// A declaration as the bureau received it under "6012": what it read from
// the envelope and the four TaxML files, and the outcome of every check.
// The rows of file 1 are not held here: they go to a RowSink as they are
// read, so a declaration of any size passes in little memory.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace kq::bureau {

// Amounts are counts of ten-thousandths, exactly as the files wrote them.
struct DeclarationRow {  // one kjgrsdsbgbMx of the withholding report
  int64_t xh = 0;
  std::string nsrxm, zzlxdm, zzhm, nsrsbh, sdxmdm, zspmDm, sdqjq, sdqjz;
  int64_t sre = 0, ynssde = 0, sl1 = 0, sskcs = 0, ynse = 0, ybtse = 0;
};

// Where the rows go as they are read.
class RowSink {
 public:
  virtual void Add(const DeclarationRow& row) = 0;
  // Forgets the rows added: their file turned out not to be valid.
  virtual void Clear() = 0;
  // The rows are all there: what the sink sums up of them it may do now
  // (the other files are still being read).
  virtual void Ended() {}

 protected:
  ~RowSink() = default;
};

struct LevyEntry {  // one sbbyzxx of the collection certificate
  int64_t xh = 0;
  std::string zspmDm, grsdssdxmDm, skssqq, skssqz;
  int64_t sl1 = 0, sre = 0, ynssde = 0, ynse = 0, ybtse = 0;
  int64_t kjskrc = 0, zfsrrc = 0;
};

struct CheckOutcome {
  std::string name;
  bool ok = false;
  std::string message;
};

struct ReceivedDeclaration {
  // Why the request cannot be read as a declaration at all (no envelope, an
  // envelope or archive that cannot be decoded, an archive that unpacks past
  // its limit, amounts past the range of an amount); empty when it was
  // read. Such a request is answered with an error and nothing of it is
  // kept.
  std::string unreadable;
  std::string WYSBH;
  std::string sender;  // the agent's identification number in the envelope
  std::string DJXH;
  std::string SDYF;
  std::string BBLB;
  int64_t SBLX = -1;
  int64_t rowCount = 0;  // the rows kept (those of a valid file 1)
  int64_t tax = 0;       // the rows' tax still to pay (ybtse, the declaration's SJYNSE)
  std::vector<LevyEntry> levies;
  std::vector<CheckOutcome> checks;

  // True when every check passed: the feedback will accept it.
  bool Accepted() const;
  // The first failed check, the reason of a refusal; null when accepted.
  const CheckOutcome* FailedCheck() const;
};

}  // namespace kq::bureau
