/*
 * Turns the owed levy entries of accepted declarations into numbered vouchers and records the
 * deductions made on them. OwedOn issues the voucher, Voucher reads it back with its items, and
 * Deduct needs one already issued. A deduction in turn takes the voucher out of what OwedOn
 * returns. One mutex guards the shared connection: the public methods lock it themselves, so none
 * may be called while it is held. The set reply forms are kept apart from this and are consumed
 * when read.
 */
#include "bureau/payment_ledger.h"

#include <cstdio>

namespace kq::bureau {
namespace {


// "YZ" or "DZ" and a twelve-digit number after the highest of its table.
std::string NextNumber(BureauDb& db, const char* sql, const char* prefix) {
  // The SQL given strips the two-letter prefix and compares the rest as numbers, with 0 for an
  // empty table, so the first voucher is YZ000000000001. Call it under the lock and in the
  // transaction that inserts the number, or two callers could draw the same one.
  Statement q(db, sql);
  int64_t highest = 0;
  if (q.Step()) highest = q.Int(0);
  char text[32];
  std::snprintf(text, sizeof text, "%s%012lld", prefix, static_cast<long long>(highest + 1));
  return text;
}

}  // namespace

int64_t OwedVoucher::Total() const {
  int64_t total = 0;
  for (const OwedItem& item : items) total += item.ybtse;
  return total;
}

PaymentLedger::PaymentLedger(const std::string& path, const std::string& schemaSql) : db_(path, schemaSql) {}

// Takes no lock: the callers hold mutex_, which is not recursive, so locking here would deadlock.
// Entries without a positive tax are left out, and an empty result means that nothing is owed.
std::vector<OwedItem> PaymentLedger::ItemsOf(int64_t declarationId) {
  std::vector<OwedItem> items;
  Statement q(db_,
              "SELECT xh, zspmDm, skssqq, skssqz, sl1, ybtse FROM levy_entries "
              "WHERE declaration_id = ? AND ybtse > 0 ORDER BY xh");
  q.Bind(1, declarationId);
  while (q.Step()) items.push_back({q.Int(0), q.Text(1), q.Text(2), q.Text(3), q.Int(4), q.Int(5)});
  return items;
}

std::vector<OwedVoucher> PaymentLedger::OwedOn(const std::vector<std::string>& serials) {
  std::lock_guard lock(mutex_);
  Transaction tx(db_);
  std::vector<OwedVoucher> owed;
  // The LEFT JOIN keeps declarations that have no voucher yet; their empty number is what makes
  // the loop issue one. The EXISTS column tells whether the voucher was already deducted.
  Statement find(db_,
                 "SELECT d.id, d.SDYF, v.yzpzxh, "
                 "EXISTS (SELECT 1 FROM voucher_deductions k WHERE k.yzpzxh = v.yzpzxh), d.DJXH "
                 "FROM declarations d LEFT JOIN owed_vouchers v ON v.declaration_id = d.id "
                 "WHERE d.WYSBH = ? AND d.accepted = 1");
  Statement issue(db_, "INSERT INTO owed_vouchers (declaration_id, yzpzxh, issued_at) VALUES (?, ?, ?)");
  for (const std::string& serial : serials) {
    find.Bind(1, serial);
    if (!find.Step()) {
      // SQLite refuses new bindings on a stepped statement until it is reset, so each path through
      // the loop resets it before the next serial.
      find.Reset();
      continue;
    }
    const int64_t id = find.Int(0);
    OwedVoucher voucher{serial, find.Text(1), find.Text(2), {}, find.Text(4)};
    const bool paid = find.Int(3) != 0;
    // Ends the row, so the columns needed are read before this.
    find.Reset();
    if (paid) continue;
    voucher.items = ItemsOf(id);
    if (voucher.items.empty()) continue;
    if (voucher.yzpzxh.empty()) {
      voucher.yzpzxh = NextNumber(db_, "SELECT COALESCE(MAX(CAST(SUBSTR(yzpzxh, 3) AS INTEGER)), 0) FROM owed_vouchers",
                                  "YZ");
      // Inserted at once, so the next NextNumber call counts it, and a serial named twice finds
      // the voucher of its first pass instead of getting a second.
      issue.Bind(1, id).Bind(2, voucher.yzpzxh).Bind(3, UtcNowText()).Run();
    }
    owed.push_back(std::move(voucher));
  }
  tx.Commit();
  return owed;
}

// Deducted vouchers are found too, with their full items; AnswerPayment relies on this to answer a
// repeated payment.
std::optional<OwedVoucher> PaymentLedger::Voucher(const std::string& yzpzxh) {
  std::lock_guard lock(mutex_);
  Statement q(db_,
              "SELECT d.id, d.WYSBH, d.SDYF, d.DJXH FROM owed_vouchers v JOIN declarations d ON d.id = v.declaration_id "
              "WHERE v.yzpzxh = ?");
  q.Bind(1, yzpzxh);
  if (!q.Step()) return std::nullopt;
  OwedVoucher voucher{q.Text(1), q.Text(2), yzpzxh, ItemsOf(q.Int(0)), q.Text(3)};
  return voucher;
}

std::optional<VoucherDeduction> PaymentLedger::DeductionOf(const std::string& yzpzxh) {
  std::lock_guard lock(mutex_);
  Statement q(db_,
              "SELECT k.dzsphm, k.amount, d.WYSBH FROM voucher_deductions k JOIN owed_vouchers v ON v.yzpzxh = k.yzpzxh "
              "JOIN declarations d ON d.id = v.declaration_id WHERE k.yzpzxh = ?");
  q.Bind(1, yzpzxh);
  if (!q.Step()) return std::nullopt;
  return VoucherDeduction{yzpzxh, q.Text(0), q.Text(2), q.Int(1)};
}

// Voucher and DeductionOf lock the mutex themselves, so it is held here only for the insert
// between them. Two callers may both pass the first step; the ignored second insert then leaves
// both with the same deduction.
VoucherDeduction PaymentLedger::Deduct(const std::string& yzpzxh, const std::string& sfxyh) {
  std::optional<OwedVoucher> voucher = Voucher(yzpzxh);
  if (!voucher) throw BureauDbError("no voucher " + yzpzxh);
  {
    std::lock_guard lock(mutex_);
    Transaction tx(db_);
    // If the insert is ignored, this number is not stored and the next deduction draws it again.
    const std::string receipt =
        NextNumber(db_, "SELECT COALESCE(MAX(CAST(SUBSTR(dzsphm, 3) AS INTEGER)), 0) FROM voucher_deductions", "DZ");
    // A voucher deducted before keeps its first deduction.
    Statement(db_,
              "INSERT OR IGNORE INTO voucher_deductions (yzpzxh, dzsphm, amount, sfxyh, deducted_at) VALUES (?, ?, ?, ?, ?)")
        .Bind(1, yzpzxh)
        .Bind(2, receipt)
        .Bind(3, voucher->Total())
        .Bind(4, sfxyh)
        .Bind(5, UtcNowText())
        .Run();
    tx.Commit();
  }
  // Read back rather than built from the values above, because the stored receipt and amount may
  // be those of an earlier deduction.
  return *DeductionOf(yzpzxh);
}

std::vector<VoucherDeduction> PaymentLedger::Deductions() {
  std::lock_guard lock(mutex_);
  std::vector<VoucherDeduction> list;
  Statement q(db_,
              "SELECT k.yzpzxh, k.dzsphm, d.WYSBH, k.amount FROM voucher_deductions k "
              "JOIN owed_vouchers v ON v.yzpzxh = k.yzpzxh JOIN declarations d ON d.id = v.declaration_id "
              "ORDER BY k.rowid");
  while (q.Step()) list.push_back({q.Text(0), q.Text(1), q.Text(2), q.Int(3)});
  return list;
}

void PaymentLedger::SetAnswer(const std::string& businessCode, const PaymentAnswer& answer) {
  std::lock_guard lock(mutex_);
  Statement(db_,
            "INSERT OR REPLACE INTO payment_answers (business_code, form, return_code, message) VALUES (?, ?, ?, ?)")
      .Bind(1, businessCode)
      .Bind(2, answer.form)
      .Bind(3, answer.returnCode)
      .Bind(4, answer.message)
      .Run();
}

std::optional<PaymentAnswer> PaymentLedger::TakeAnswer(const std::string& businessCode) {
  std::lock_guard lock(mutex_);
  // Reading and deleting under one lock and transaction lets only one request take a given form.
  Transaction tx(db_);
  Statement q(db_, "SELECT form, return_code, message FROM payment_answers WHERE business_code = ?");
  q.Bind(1, businessCode);
  if (!q.Step()) return std::nullopt;
  PaymentAnswer answer{q.Text(0), q.Text(1), q.Text(2)};
  q.Reset();
  Statement(db_, "DELETE FROM payment_answers WHERE business_code = ?").Bind(1, businessCode).Run();
  tx.Commit();
  return answer;
}

}  // namespace kq::bureau
