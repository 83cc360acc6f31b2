// The thirteen rows of a summary (month_rows.cpp): the assembly shared by
// loading, generation and the summary built for one taxpayer.
#pragma once

#include <cstdint>
#include <string>

#include "kq/base/status.h"
#include "kq/records.h"
#include "src/taxmgr/settlement_records.h"

namespace kq {

// Where a summary's rows come from.
struct RowSources {
  ITaxItems* wages = nullptr;                // prior wage items, found by their key
  ITaxItem* bonus = nullptr;                 // the bonus source, or null
  IJWRYNDSBTaxDetailItems* stored = nullptr; // stored rows, taken as they are
  bool listWages = false;   // the wage items found become the summary's wage list
  bool allTemp = false;     // IsTemp true for every row (else: true for a stored row)
  bool computeTax = false;  // each row's tax computed (the newer form)
};

// Rows for the months of year (XHBS 0 to 11) and the bonus row (XHBS 12):
// a stored row of the key as it is, else a new row from the prior item of
// its period, or empty. With computeTax: the message of the first row whose
// tax cannot be computed (its taxpayer, month and the formula's reason);
// empty when every row's was.
[[nodiscard]] std::string AssembleMonthRows(DetailFactory makeDetail, IJWRYNDSBTaxSummaryItem* summary, int32_t year,
                                            const RowSources& from);

// The thirteen rows of a summary from stored rows and the bulk prior data
// (found by key): the annual category settles the year before the
// declaration month, the other category the declaration month's own year;
// any other category fails. The newer form takes the summary's SBND as the
// year, computes each row's tax and answers the message of the first row
// whose tax cannot be computed (empty when every row's was).
Status BuildMonthRows(DetailFactory makeDetail, ITaxItems* priorWage, ITaxItems* priorBonus,
                      IJWRYNDSBTaxDetailItems* stored, IJWRYNDSBTaxSummaryItem* summary);
[[nodiscard]] std::string BuildMonthRowsNew(DetailFactory makeDetail, ITaxItems* priorWage, ITaxItems* priorBonus,
                                            IJWRYNDSBTaxDetailItems* stored, IJWRYNDSBTaxSummaryItem* summary);

}  // namespace kq
