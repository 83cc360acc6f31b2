// The writes of a payment: each batch's header row (JWRYNDSBJKZB), its levy
// rows (JWRYNDSBJKMX, replaced as a whole) and its declaration's deduction
// state (JWRYNDSBSBB). None opens a transaction: the caller's holds them, so
// a failed statement leaves what the call wrote for the caller to roll back.
#pragma once

#include <string>

#include "kq/base/status.h"
#include "kq/host/tax_pay_service.h"

namespace kq::pay {

// Inserts or updates each batch's header row, then replaces its levy rows.
// An update keeps the stored YZPZXH and SFXYH (the payer's agreement number,
// empty without a payer, is written only with a new row).
[[nodiscard]] Status UpdateJKZB(ITaxPayG3PCItems* items, ITaxPayG3Payer* payer);
// Replaces the stored levy rows of the batch with levyItems.
[[nodiscard]] Status UpdateZSPM(ITaxPayG3PCItem* item, ITaxPayG3ZSPMItems* levyItems);
// Writes each batch's deduction flag (1 for return code "000", 0 for none
// yet, 2 for any other), synced and its SJYJSE into its declaration and sets
// the batch's KKFKBZ; message gathers one line per batch with a result (a
// batch without one empties what was gathered). Then notifies the host and
// drops the declaration manager's cached list.
[[nodiscard]] Status UpdateSBZB(ITaxPayG3PCItems* items, int32_t synced, std::string& message);

}  // namespace kq::pay
