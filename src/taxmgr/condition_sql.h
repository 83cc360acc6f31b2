// What a query condition asks for: its declaration months and its filter
// over the summary table A and the taxpayer table B (condition_sql.cpp).
#pragma once

#include <string>

#include "kq/records.h"

namespace kq {

// The declaration months a condition asks for; the current tax month
// stands in for an empty end.
void GetPeriodRange(IJWRYNDSBQueryCondition* condition, std::string& from, std::string& to);
// The filter's SQL (every value through FormatSQL).
std::string ConditionToSQL(IJWRYNDSBQueryCondition* condition);
// No condition, or one of exactly the current tax month and nothing else:
// the load whose results the caches take.
bool IsDefaultCondition(IJWRYNDSBQueryCondition* condition);

}  // namespace kq
