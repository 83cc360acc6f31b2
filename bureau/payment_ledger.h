// The bureau's side of payment: the levy vouchers it issues on the owed tax
// of accepted declarations, the deductions it makes (one per voucher), and
// the next reply form set for a payment code. Over its own connection to the
// bureau's database; safe to use from the server's threads; every operation
// raises BureauDbError when the database fails.
#pragma once

#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "bureau/bureau_db.h"

namespace kq::bureau {

// One owed tax item of a declaration: a levy entry of its certificate.
struct OwedItem {
  int64_t yzpzmxxh = 0;  // the entry's number
  std::string zspmDm, skssqq, skssqz;
  int64_t sl1 = 0, ybtse = 0;  // ten-thousandths (sl1 a fraction: 300 is 3 %)
};

// An accepted declaration's voucher with what it levies; DJXH is the
// registration of the agent that declared it.
struct OwedVoucher {
  std::string WYSBH, SDYF, yzpzxh;
  std::vector<OwedItem> items;
  std::string DJXH;
  int64_t Total() const;
};

// A deduction made on a voucher.
struct VoucherDeduction {
  std::string yzpzxh, dzsphm, WYSBH;
  int64_t amount = 0;
};

// A set reply form (payment_answers in data/bureau/schema.sql).
struct PaymentAnswer {
  std::string form, returnCode, message;
};

class PaymentLedger {
 public:
  PaymentLedger(const std::string& path, const std::string& schemaSql);

  // The unpaid voucher of each named declaration that the bureau accepted
  // and on which tax is owed, issuing one when it has none yet; serials it
  // does not hold, refused, paid or owing nothing are left out.
  std::vector<OwedVoucher> OwedOn(const std::vector<std::string>& serials);
  // The voucher's declaration and items; nothing for a serial not issued.
  std::optional<OwedVoucher> Voucher(const std::string& yzpzxh);
  // The deduction made on a voucher, if any.
  std::optional<VoucherDeduction> DeductionOf(const std::string& yzpzxh);
  // Deducts the voucher's total under the agreement, issuing the receipt
  // number; a voucher already deducted keeps its first deduction (answered).
  VoucherDeduction Deduct(const std::string& yzpzxh, const std::string& sfxyh);
  // Every deduction, in the order made.
  std::vector<VoucherDeduction> Deductions();

  void SetAnswer(const std::string& businessCode, const PaymentAnswer& answer);
  // The form set for the code, taken away: it is used once.
  std::optional<PaymentAnswer> TakeAnswer(const std::string& businessCode);

 private:
  std::vector<OwedItem> ItemsOf(int64_t declarationId);

  std::mutex mutex_;
  BureauDb db_;
};

}  // namespace kq::bureau
