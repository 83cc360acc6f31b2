// Building the rows of a summary (month_rows.cpp).
#pragma once

#include <string>

#include "kq/records.h"

namespace kq {

class TJWRYNDSBTaxManager;

// A new row of the summary: the prior item's values when there is one, else
// the agent, the month and the income item; HZID, BBLB and SDYF from the
// summary.
Ref<IJWRYNDSBTaxDetailItem> NewSummaryRow(TJWRYNDSBTaxManager& manager, IJWRYNDSBTaxSummaryItem* summary,
                                          ITaxItem* prior, const std::string& month, const std::string& sdxm);

}  // namespace kq
