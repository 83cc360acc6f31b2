// The order of a loaded list (summary_order.cpp): within a report category
// by the taxpayer's name, the annual category after the other one.
#pragma once

#include "kq/records.h"

namespace kq {

void SortSummaries(IJWRYNDSBTaxSummaryItems* summaries);

}  // namespace kq
