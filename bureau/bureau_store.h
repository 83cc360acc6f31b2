// What the bureau holds in its own database: the declarations it received
// (with their rows, levy entries and checks) and the next answer set for a
// business code. Safe to use from the server's threads; every operation
// raises BureauDbError when the database fails.
#pragma once

#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "bureau/bureau_db.h"
#include "bureau/received_declaration.h"
#include "bureau/wal_checkpointer.h"

namespace kq::bureau {

// A set answer: a result code with its message, or no answer at all.
struct NextAnswer {
  int32_t result = 0;
  std::string message;
  bool silent = false;
};

// A held declaration as the bureau lists it.
struct HeldDeclaration {
  std::string WYSBH, sender, SDYF, BBLB;
  int64_t SBLX = -1;
  int64_t taxpayers = 0, rows = 0;
  int64_t tax = 0, ynse = 0;  // ten-thousandths: the rows' ybtse (to pay) and ynse (payable)
  bool accepted = false;
  std::string receivedAt;
  std::vector<CheckOutcome> checks;
};

// What the bureau holds under a serial: whose it is and how it was judged.
struct HeldSerial {
  std::string sender;
  bool accepted = false;
};

// A declaration being stored, in one transaction of its own connection:
// the rows as they are read, the rest when it is finished. Until Finish
// nothing of it is kept (a writer ended without it rolls back), while the
// store goes on answering its other operations.
class DeclarationWriter : public RowSink {
 public:
  ~DeclarationWriter();
  void Add(const DeclarationRow& row) override;
  void Clear() override;
  // Counts the rows' taxpayers now rather than in Finish.
  void Ended() override;
  // Stores the declaration's head, entries and checks and commits.
  void Finish(const ReceivedDeclaration& d);

 private:
  friend class BureauStore;
  struct State;
  explicit DeclarationWriter(std::unique_ptr<State> state);
  std::unique_ptr<State> state_;
};

class BureauStore {
 public:
  // Opens the database file (created when missing) with the schema text.
  BureauStore(const std::string& path, const std::string& schemaSql);
  ~BureauStore();

  // Starts storing a declaration of the sender under the serial, replacing
  // a refused one of the same sender held under it. Null, with what is held
  // in *held, when the serial is held accepted or for another sender: what
  // the bureau accepted is never replaced. One writer at a time: a second
  // waits for the first to end.
  std::unique_ptr<DeclarationWriter> BeginDeclaration(const std::string& serial, const std::string& sender,
                                                      HeldSerial* held);
  // The declaration held under the serial, if any.
  std::optional<HeldSerial> Holding(const std::string& serial);
  // Every held declaration, in the order received.
  std::vector<HeldDeclaration> Declarations();

  // Sets the code's next answer; the one it replaces, if one was pending.
  std::optional<NextAnswer> SetNextAnswer(const std::string& businessCode, const NextAnswer& answer);
  // The answers pending, by business code.
  std::vector<std::pair<std::string, NextAnswer>> NextAnswers();
  // The answer set for the code, taken away: it is used once.
  std::optional<NextAnswer> TakeNextAnswer(const std::string& businessCode);

 private:
  // The code's pending answer; mutex_ held.
  std::optional<NextAnswer> PendingAnswer(const std::string& businessCode);

  std::mutex mutex_;  // over db_
  BureauDb db_;
  std::mutex receiptMutex_;  // over receiptDb_, held by a writer
  BureauDb receiptDb_;  // its commits leave the log's copy to the checkpointer
  WalCheckpointer checkpointer_;
};

}  // namespace kq::bureau
