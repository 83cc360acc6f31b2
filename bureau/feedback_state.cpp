/*
 * Keeps the feedback side's data in an SQLite database. The setters store what later answers shall
 * contain, NextPackage combines that with a declaration's row into one PackageContent, and Views
 * reports the state without changing it. Some entries serve once: a verdict and a broken kind are
 * deleted when used, and assignments are marked as sent. Invalidation rules and deductions stay.
 * The public methods lock mutex_ for their whole run, so one must not call another while holding
 * it.
 */
#include "bureau/feedback_state.h"

#include <random>

namespace kq::bureau {
namespace {


constexpr const char* kAccepted = "申报成功";
constexpr const char* kNothingToPay = "申报成功，无需缴款";
constexpr const char* kWithdrawn = "申报已作废";
constexpr const char* kInvalidationGranted = "作废成功";

// Reads seven columns from index first on, in the order WYSBH, ZFPCH, QSRQ, ZZRQ, treatment,
// message, reported. The SELECTs that feed it have to keep that order.
InvalidationRequest InvalidationFrom(Statement& q, int first) {
  return {q.Text(first), q.Text(first + 1), q.Text(first + 2), q.Text(first + 3),
          q.Text(first + 4), q.Text(first + 5), q.Int(first + 6) != 0};
}

}  // namespace

// The digest is random and not computed from any content. Two 64-bit numbers give 16 hex digits
// each, 32 in all.
std::string FreshDigest() {
  static std::mutex m;
  static std::mt19937_64 engine{std::random_device{}()};
  // The engine is shared by all callers and changes with each draw, so draws have to take turns.
  std::lock_guard lock(m);
  static const char* hex = "0123456789abcdef";
  std::string out;
  for (int i = 0; i < 2; ++i) {
    uint64_t v = engine();
    // Takes the lowest four bits first: a value ending in hex 1f contributes "f", then "1".
    for (int j = 0; j < 16; ++j, v >>= 4) out += hex[v & 15];
  }
  return out;
}

FeedbackState::FeedbackState(const std::string& path, const std::string& schemaSql) : db_(path, schemaSql) {}

// The serial is not looked up here. The row waits until NextPackage builds a package for it.
void FeedbackState::SetVerdict(const std::string& wysbh, int32_t result, const std::string& message) {
  std::lock_guard lock(mutex_);
  Statement(db_, "INSERT OR REPLACE INTO verdicts (WYSBH, result, message) VALUES (?, ?, ?)")
      .Bind(1, wysbh).Bind(2, int64_t{result}).Bind(3, message).Run();
}

// Unlike a verdict, a rule is not deleted when read, so it goes on applying to later requests for
// the serial.
void FeedbackState::SetInvalidationRule(const std::string& wysbh, const std::string& treatment,
                                        const std::string& message) {
  std::lock_guard lock(mutex_);
  Statement(db_, "INSERT OR REPLACE INTO invalidation_rules (WYSBH, treatment, message) VALUES (?, ?, ?)")
      .Bind(1, wysbh).Bind(2, treatment).Bind(3, message).Run();
}

// Rows add up for a serial: Views lists them all, while a package carries the newest.
void FeedbackState::AddDeduction(const Deduction& d) {
  std::lock_guard lock(mutex_);
  Statement(db_, "INSERT INTO deductions (WYSBH, result, due, paid, message, made_at) VALUES (?, ?, ?, ?, ?, ?)")
      .Bind(1, d.WYSBH).Bind(2, int64_t{d.result}).Bind(3, d.due).Bind(4, d.paid).Bind(5, d.message)
      .Bind(6, UtcNowText()).Run();
}

void FeedbackState::AddAssignment(const Assignment& a) {
  std::lock_guard lock(mutex_);
  // An assignment belongs to no declaration. The sent column is not given, so its default has to
  // be 0 for NextPackage to find the row.
  Statement(db_, "INSERT INTO assignments (zzlx, zzhm, nsrsbh) VALUES (?, ?, ?)")
      .Bind(1, a.zzlx).Bind(2, a.zzhm).Bind(3, a.nsrsbh).Run();
}

void FeedbackState::SetBroken(const std::string& businessCode, const std::string& kind) {
  std::lock_guard lock(mutex_);
  Statement(db_, "INSERT OR REPLACE INTO broken_answers (business_code, kind) VALUES (?, ?)")
      .Bind(1, businessCode).Bind(2, kind).Run();
}

std::optional<std::string> FeedbackState::TakeBroken(const std::string& businessCode) {
  std::lock_guard lock(mutex_);
  // Reading and deleting belong together, so that one entry breaks one answer.
  Transaction tx(db_);
  Statement q(db_, "SELECT kind FROM broken_answers WHERE business_code = ?");
  q.Bind(1, businessCode);
  if (!q.Step()) return std::nullopt;
  std::string kind = q.Text(0);
  // The kind is copied before the reset, after which the statement has no row to read.
  q.Reset();
  Statement(db_, "DELETE FROM broken_answers WHERE business_code = ?").Bind(1, businessCode).Run();
  tx.Commit();
  return kind;
}

std::optional<InvalidationTarget> FeedbackState::Target(const std::string& wysbh) {
  std::lock_guard lock(mutex_);
  Statement q(db_, "SELECT SDYF, accepted FROM declarations WHERE WYSBH = ?");
  q.Bind(1, wysbh);
  // No value means the declaration is unknown, which the caller reports differently from one that
  // was not accepted.
  if (!q.Step()) return std::nullopt;
  return InvalidationTarget{q.Text(0), q.Int(1) != 0};
}

std::string FeedbackState::RuleFor(const std::string& wysbh, std::string& message) {
  std::lock_guard lock(mutex_);
  Statement q(db_, "SELECT treatment, message FROM invalidation_rules WHERE WYSBH = ?");
  q.Bind(1, wysbh);
  // Without a rule the request is granted.
  if (!q.Step()) {
    message = kInvalidationGranted;
    return kGrant;
  }
  message = q.Text(1);
  if (message.empty()) message = kInvalidationGranted;
  return q.Text(0);
}

void FeedbackState::SaveInvalidation(const InvalidationRequest& r) {
  std::lock_guard lock(mutex_);
  // The reported column is a literal 0 and r.reported is not used, so a saved request starts as
  // unanswered. For the same reason received_at, the eighth column, is parameter 7.
  Statement(db_,
            "INSERT OR REPLACE INTO invalidations (WYSBH, ZFPCH, QSRQ, ZZRQ, treatment, message, reported, "
            "received_at) VALUES (?, ?, ?, ?, ?, ?, 0, ?)")
      .Bind(1, r.WYSBH).Bind(2, r.ZFPCH).Bind(3, r.QSRQ).Bind(4, r.ZZRQ).Bind(5, r.treatment).Bind(6, r.message)
      .Bind(7, UtcNowText()).Run();
}

std::optional<PackageContent> FeedbackState::NextPackage(const std::string& wysbh, const std::string& batch,
                                                         bool withAssignments) {
  std::lock_guard lock(mutex_);
  // The verdict's deletion, the marks and the package's row take effect together at the Commit
  // below, so a package that fails halfway is not half recorded.
  Transaction tx(db_);
  PackageContent p;
  int64_t id = 0, tax = 0;
  bool accepted = false;
  {
    Statement q(db_, "SELECT id, SDYF, sender, accepted, tax FROM declarations WHERE WYSBH = ?");
    q.Bind(1, wysbh);
    // An unknown serial leaves before anything is written, so pending assignments stay for another
    // package.
    if (!q.Step()) return std::nullopt;
    id = q.Int(0);
    p.WYSBH = wysbh;
    p.SDYF = q.Text(1);
    p.sender = q.Text(2);
    accepted = q.Int(3) != 0;
    tax = q.Int(4);
  }

  // The default verdict: the first failed check refuses it.
  if (!accepted) {
    Statement q(db_, "SELECT name, message FROM declaration_checks WHERE declaration_id = ? AND ok = 0 ORDER BY seq");
    q.Bind(1, id);
    p.result = 0;
    // The short text stands in when the declaration was refused but no failed check is on record.
    p.message = q.Step() ? "申报失败：" + q.Text(0) + "：" + q.Text(1) : "申报失败";
  } else {
    // A tax of 0 gives result 3 with the nothing-to-pay text; an amount such as 1250 gives result
    // 1.
    p.result = tax == 0 ? 3 : 1;
    p.message = tax == 0 ? kNothingToPay : kAccepted;
  }
  {
    Statement q(db_, "SELECT result, message FROM verdicts WHERE WYSBH = ?");
    q.Bind(1, wysbh);
    // A set verdict replaces the default for this one package and is then deleted, so the next
    // falls back to the default. An empty message leaves the default text standing.
    if (q.Step()) {
      p.result = static_cast<int32_t>(q.Int(0));
      if (!q.Text(1).empty()) p.message = q.Text(1);
      q.Reset();
      Statement(db_, "DELETE FROM verdicts WHERE WYSBH = ?").Bind(1, wysbh).Run();
    }
  }

  // An invalidation: its answer while the agent still waits for it (the
  // request names its batch), then the withdrawal once it was answered.
  {
    Statement q(db_,
                "SELECT WYSBH, ZFPCH, QSRQ, ZZRQ, treatment, message, reported FROM invalidations WHERE WYSBH = ?");
    q.Bind(1, wysbh);
    if (q.Step()) {
      InvalidationRequest r = InvalidationFrom(q, 0);
      q.Reset();
      // For an invalidation with batch "B1", a request naming "B1" gets the answer and marks it
      // reported. A later request with another batch gets result 6 if it was granted. Before the
      // answer has gone out, or after a refusal, another batch changes nothing.
      if (batch == r.ZFPCH) {
        p.invalidation = r;
        Statement(db_, "UPDATE invalidations SET reported = 1 WHERE WYSBH = ?").Bind(1, wysbh).Run();
      } else if (r.reported && r.treatment == kGrant) {
        // Set after the verdict was applied, so a withdrawal outranks both the default and a set
        // verdict.
        p.result = 6;
        p.message = kWithdrawn;
        p.summary = false;
      }
    }
  }
  {
    // The highest id is the newest deduction. It is not marked as sent, so it is repeated in later
    // packages.
    Statement q(db_, "SELECT result, due, paid, message FROM deductions WHERE WYSBH = ? ORDER BY id DESC LIMIT 1");
    q.Bind(1, wysbh);
    if (q.Step()) p.deduction = Deduction{wysbh, static_cast<int32_t>(q.Int(0)), q.Int(1), q.Int(2), q.Text(3)};
  }
  if (withAssignments) {
    // Takes the unsent assignments of all senders. The lock is held from here to the UPDATE, so
    // AddAssignment on this object cannot slip in a row that would be marked without being sent.
    Statement q(db_, "SELECT zzlx, zzhm, nsrsbh FROM assignments WHERE sent = 0 ORDER BY id");
    while (q.Step()) p.assignments.push_back({q.Text(0), q.Text(1), q.Text(2)});
    q.Reset();
    Statement(db_, "UPDATE assignments SET sent = 1 WHERE sent = 0").Run();
  }
  // Recorded last, when the result is final; Views reads its verdict from this row.
  p.digest = FreshDigest();
  Statement(db_, "INSERT INTO feedback_packages (digest, WYSBH, result, sent_at) VALUES (?, ?, ?, ?)")
      .Bind(1, p.digest).Bind(2, wysbh).Bind(3, int64_t{p.result}).Bind(4, UtcNowText()).Run();
  tx.Commit();
  return p;
}

std::vector<FeedbackView> FeedbackState::Views() {
  std::lock_guard lock(mutex_);
  std::vector<FeedbackView> views;
  // The serials are collected first, then the three statements below are prepared once and reused
  // for each view.
  Statement q(db_, "SELECT WYSBH FROM declarations ORDER BY id");
  while (q.Step()) views.push_back({q.Text(0), std::nullopt, std::nullopt, {}});
  // The last package's result, not the verdicts table, whose rows disappear when used. Without a
  // package the verdict stays empty.
  Statement verdict(db_, "SELECT result FROM feedback_packages WHERE WYSBH = ? ORDER BY rowid DESC LIMIT 1");
  Statement inv(db_, "SELECT WYSBH, ZFPCH, QSRQ, ZZRQ, treatment, message, reported FROM invalidations WHERE WYSBH = ?");
  Statement ded(db_, "SELECT result, due, paid, message FROM deductions WHERE WYSBH = ? ORDER BY id");
  for (FeedbackView& v : views) {
    verdict.Bind(1, v.WYSBH);
    if (verdict.Step()) v.verdict = static_cast<int32_t>(verdict.Int(0));
    // SQLite refuses to bind to a statement that has been stepped and not reset, so each one is
    // reset before the next round.
    verdict.Reset();
    inv.Bind(1, v.WYSBH);
    if (inv.Step()) v.invalidation = InvalidationFrom(inv, 0);
    inv.Reset();
    ded.Bind(1, v.WYSBH);
    while (ded.Step())
      v.deductions.push_back({v.WYSBH, static_cast<int32_t>(ded.Int(0)), ded.Int(1), ded.Int(2), ded.Text(3)});
    ded.Reset();
  }
  return views;
}

}  // namespace kq::bureau
