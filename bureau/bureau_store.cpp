/*
 * Keeps received declarations and the answers set for business codes in SQLite, over separate
 * connections. BeginDeclaration takes receiptMutex_, opens a write transaction on receiptDb_ and
 * inserts a provisional head; the writer then adds rows, and Finish completes the head, adds
 * levies and checks, commits and asks for a checkpoint. Lists, lookups and answers go through db_
 * under mutex_, so they see only committed declarations. Dropping a writer before Finish undoes
 * all it wrote, including the deletion of a refused declaration it was to replace.
 */
#include "bureau/bureau_store.h"

#include <optional>

namespace kq::bureau {
BureauStore::BureauStore(const std::string& path, const std::string& schemaSql)
    : db_(path, schemaSql), receiptDb_(path, schemaSql), checkpointer_(path, schemaSql) {
  receiptDb_.Exec("PRAGMA wal_autocheckpoint = 0");
}

BureauStore::~BureauStore() = default;

// The order of the members matters, as they are built top down and destroyed bottom up. The lock
// is taken before tx begins; at the end row is finalized, tx rolls back if uncommitted, and only
// then is the mutex released.
struct DeclarationWriter::State {
  State(BureauDb& db, WalCheckpointer& checkpointer, std::unique_lock<std::mutex> lock)
      : lock(std::move(lock)),
        db(db),
        checkpointer(checkpointer),
        tx(db),
        row(db,
            "INSERT INTO declaration_rows (declaration_id, xh, nsrxm, zzlxdm, zzhm, nsrsbh, sdxmdm, zspmDm, sdqjq, "
            "sdqjz, sre, ynssde, sl1, ynse, ybtse) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)") {}
  std::unique_lock<std::mutex> lock;
  BureauDb& db;
  WalCheckpointer& checkpointer;
  Transaction tx;
  Statement row;
  int64_t id = 0;
  std::optional<int64_t> taxpayers;  // of the rows stored, while no row came or went since
};

namespace {

// The distinct taxpayers (document type and number) of a declaration's rows.
int64_t TaxpayersOf(BureauDb& db, int64_t id) {
  // Rows alike in both zzlxdm and zzhm count once: three rows, two of them sharing both, give 2.
  Statement q(db,
              "SELECT COUNT(*) FROM (SELECT DISTINCT zzlxdm, zzhm FROM declaration_rows WHERE declaration_id = ?)");
  q.Bind(1, id);
  if (!q.Step()) throw BureauDbError("the count of a declaration's taxpayers answered no row");
  return q.Int(0);
}

}  // namespace

DeclarationWriter::DeclarationWriter(std::unique_ptr<State> state) : state_(std::move(state)) {}

DeclarationWriter::~DeclarationWriter() = default;

void DeclarationWriter::Add(const DeclarationRow& r) {
  // The row's texts outlive the run.
  Statement& row = state_->row;
  row.Bind(1, state_->id).Bind(2, r.xh).BindInPlace(3, r.nsrxm).BindInPlace(4, r.zzlxdm).BindInPlace(5, r.zzhm);
  row.BindInPlace(6, r.nsrsbh).BindInPlace(7, r.sdxmdm).BindInPlace(8, r.zspmDm).BindInPlace(9, r.sdqjq);
  row.BindInPlace(10, r.sdqjz).Bind(11, r.sre).Bind(12, r.ynssde).Bind(13, r.sl1).Bind(14, r.ynse).Bind(15, r.ybtse);
  row.Run();
  state_->taxpayers.reset();
}

// Drops the rows only: the head and its id stay, so the same writer can take rows again.
void DeclarationWriter::Clear() {
  Statement(state_->db, "DELETE FROM declaration_rows WHERE declaration_id = ?").Bind(1, state_->id).Run();
  state_->taxpayers.reset();
}

void DeclarationWriter::Ended() { state_->taxpayers = TaxpayersOf(state_->db, state_->id); }

// Overwrites the provisional values from BeginDeclaration. Call it once and last: after the
// commit, further statements on this connection would no longer belong to the transaction. The
// mutex stays held until the writer is destroyed.
void DeclarationWriter::Finish(const ReceivedDeclaration& d) {
  BureauDb& db = state_->db;
  const int64_t id = state_->id;
  const int64_t taxpayers = state_->taxpayers ? *state_->taxpayers : TaxpayersOf(db, id);
  Statement(db,
            "UPDATE declarations SET DJXH = ?, SDYF = ?, BBLB = ?, SBLX = ?, taxpayers = ?, row_count = ?, tax = ?, "
            "accepted = ? WHERE id = ?")
      .Bind(1, d.DJXH)
      .Bind(2, d.SDYF)
      .Bind(3, d.BBLB)
      .Bind(4, d.SBLX)
      .Bind(5, taxpayers)
      .Bind(6, d.rowCount)
      .Bind(7, d.tax)
      .Bind(8, int64_t{d.Accepted()})
      .Bind(9, id)
      .Run();
  Statement levy(db,
                 "INSERT INTO levy_entries (declaration_id, xh, zspmDm, grsdssdxmDm, skssqq, skssqz, sl1, sre, ynssde, "
                 "ynse, ybtse, kjskrc, zfsrrc) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
  for (const LevyEntry& e : d.levies) {
    levy.Bind(1, id).Bind(2, e.xh).Bind(3, e.zspmDm).Bind(4, e.grsdssdxmDm).Bind(5, e.skssqq).Bind(6, e.skssqz);
    levy.Bind(7, e.sl1).Bind(8, e.sre).Bind(9, e.ynssde).Bind(10, e.ynse).Bind(11, e.ybtse).Bind(12, e.kjskrc);
    levy.Bind(13, e.zfsrrc).Run();
  }
  Statement check(db, "INSERT INTO declaration_checks (declaration_id, seq, name, ok, message) VALUES (?, ?, ?, ?, ?)");
  // Numbered from 1 in the order given, which is the order Declarations reads them back in.
  int64_t seq = 0;
  for (const CheckOutcome& c : d.checks)
    check.Bind(1, id).Bind(2, ++seq).Bind(3, c.name).Bind(4, int64_t{c.ok}).Bind(5, c.message).Run();
  state_->tx.Commit();
  state_->checkpointer.Request();
}

std::unique_ptr<DeclarationWriter> BureauStore::BeginDeclaration(const std::string& serial, const std::string& sender,
                                                                 HeldSerial* held) {
  // Waits for a writer still alive, then begins the write transaction. A null return or a throw
  // below destroys state, which rolls back and frees the mutex.
  auto state = std::make_unique<DeclarationWriter::State>(receiptDb_, checkpointer_, std::unique_lock(receiptMutex_));
  // Decided inside the write transaction: no other process slips a
  // declaration under the serial between the look and the write.
  Statement q(receiptDb_, "SELECT sender, accepted FROM declarations WHERE WYSBH = ?");
  q.Bind(1, serial);
  if (q.Step()) {
    HeldSerial h{q.Text(0), q.Int(1) != 0};
    q.Reset();
    // Only a refused declaration of the same sender goes on to be replaced. One accepted from A
    // turns away A as well as B; one refused from A turns away only B.
    if (h.accepted || h.sender != sender) {
      if (held) *held = h;
      return nullptr;
    }
    Statement(receiptDb_, "DELETE FROM declarations WHERE WYSBH = ?").Bind(1, serial).Run();
  }
  // The head goes in first because the rows need its id. Its empty texts, zeros and SBLX of -1
  // stand until Finish, and no other connection sees them before the commit.
  Statement(receiptDb_,
            "INSERT INTO declarations (WYSBH, sender, DJXH, SDYF, BBLB, SBLX, taxpayers, row_count, tax, accepted, "
            "received_at) VALUES (?, ?, '', '', '', -1, 0, 0, 0, 0, ?)")
      .Bind(1, serial)
      .Bind(2, sender)
      .Bind(3, UtcNowText())
      .Run();
  state->id = receiptDb_.LastInsertId();
  return std::unique_ptr<DeclarationWriter>(new DeclarationWriter(std::move(state)));
}

// Reserves nothing: the answer may be outdated by the time a declaration begins, so
// BeginDeclaration looks again for itself.
std::optional<HeldSerial> BureauStore::Holding(const std::string& serial) {
  std::lock_guard lock(mutex_);
  Statement q(db_, "SELECT sender, accepted FROM declarations WHERE WYSBH = ?");
  q.Bind(1, serial);
  if (!q.Step()) return std::nullopt;
  return HeldSerial{q.Text(0), q.Int(1) != 0};
}

std::vector<HeldDeclaration> BureauStore::Declarations() {
  std::lock_guard lock(mutex_);
  std::vector<HeldDeclaration> list;
  std::vector<int64_t> ids;
  // The tax is read from the stored head, while ynse is summed from the rows at each call;
  // COALESCE makes the NULL sum of a declaration without rows 0.
  Statement q(db_,
              "SELECT id, WYSBH, sender, SDYF, BBLB, SBLX, taxpayers, row_count, tax, accepted, received_at, "
              "(SELECT COALESCE(SUM(ynse), 0) FROM declaration_rows r WHERE r.declaration_id = d.id) "
              "FROM declarations d ORDER BY id");
  while (q.Step()) {
    ids.push_back(q.Int(0));
    HeldDeclaration h;
    h.WYSBH = q.Text(1);
    h.sender = q.Text(2);
    h.SDYF = q.Text(3);
    h.BBLB = q.Text(4);
    h.SBLX = q.Int(5);
    h.taxpayers = q.Int(6);
    h.rows = q.Int(7);
    h.tax = q.Int(8);
    h.accepted = q.Int(9) != 0;
    h.receivedAt = q.Text(10);
    h.ynse = q.Int(11);
    list.push_back(std::move(h));
  }
  Statement checks(db_, "SELECT name, ok, message FROM declaration_checks WHERE declaration_id = ? ORDER BY seq");
  for (size_t i = 0; i < list.size(); ++i) {
    checks.Bind(1, ids[i]);
    while (checks.Step()) list[i].checks.push_back({checks.Text(0), checks.Int(1) != 0, checks.Text(2)});
    checks.Reset();
  }
  return list;
}

std::optional<NextAnswer> BureauStore::SetNextAnswer(const std::string& businessCode, const NextAnswer& answer) {
  std::lock_guard lock(mutex_);
  // Reading and replacing in one transaction makes the answer returned exactly the one replaced.
  // It waits while a declaration is being stored, since SQLite allows one writer at a time.
  Transaction tx(db_);
  std::optional<NextAnswer> before = PendingAnswer(businessCode);
  Statement(db_, "INSERT OR REPLACE INTO next_answers (business_code, result, message, silent) VALUES (?, ?, ?, ?)")
      .Bind(1, businessCode)
      .Bind(2, int64_t{answer.result})
      .Bind(3, answer.message)
      .Bind(4, int64_t{answer.silent})
      .Run();
  tx.Commit();
  return before;
}

std::vector<std::pair<std::string, NextAnswer>> BureauStore::NextAnswers() {
  std::lock_guard lock(mutex_);
  std::vector<std::pair<std::string, NextAnswer>> list;
  Statement q(db_, "SELECT business_code, result, message, silent FROM next_answers ORDER BY business_code");
  while (q.Step()) list.push_back({q.Text(0), {static_cast<int32_t>(q.Int(1)), q.Text(2), q.Int(3) != 0}});
  return list;
}

// Takes no lock itself: its callers hold mutex_, which a thread cannot lock twice.
std::optional<NextAnswer> BureauStore::PendingAnswer(const std::string& businessCode) {
  Statement q(db_, "SELECT result, message, silent FROM next_answers WHERE business_code = ?");
  q.Bind(1, businessCode);
  if (!q.Step()) return std::nullopt;
  return NextAnswer{static_cast<int32_t>(q.Int(0)), q.Text(1), q.Int(2) != 0};
}

std::optional<NextAnswer> BureauStore::TakeNextAnswer(const std::string& businessCode) {
  std::lock_guard lock(mutex_);
  Transaction tx(db_);
  std::optional<NextAnswer> answer = PendingAnswer(businessCode);
  if (!answer) return std::nullopt;
  Statement(db_, "DELETE FROM next_answers WHERE business_code = ?").Bind(1, businessCode).Run();
  // Committed before the answer is handed out: if this throws, the caller gets none and it stays
  // pending.
  tx.Commit();
  return answer;
}

}  // namespace kq::bureau
