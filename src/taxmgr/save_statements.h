// The insert statements of a summary and of a detail row, as the save runs
// them (also for the benchmark's floor, which runs the same statements).
#pragma once

#include <string>

#include "kq/records.h"

namespace kq {

std::string InsertSummarySQL(IJWRYNDSBTaxSummaryItem* summary);  // summary_save.cpp
std::string InsertDetailSQL(IJWRYNDSBTaxDetailItem* row);         // detail_save.cpp

}  // namespace kq
