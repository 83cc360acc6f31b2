// The settlement tables' statements: a summary (JWRYNDSBHZB) with its
// duplicate check, insert, update and delete, and a detail row (JWRYNDSBMXB)
// with insert, update and delete. The save, the generation and the loaders
// reach the tables through these; each answers a Status (1000002 with the
// statement and the database's text for a failed statement, 1 with the
// clerk's message for a rule).
//
// Stored precision: every amount and day count of a row is written with two
// decimals (the "%f" of FormatSQL). A row is rounded to that before it is
// written (RoundToStored), so the record holds exactly what the table holds.
#pragma once

#include <string>

#include "kq/base/status.h"
#include "kq/records.h"

namespace kq {

// Each amount and day count of the row rounded as its column stores it.
void RoundToStored(IJWRYNDSBTaxDetailItem* row);

// The row's statements; insert and update round the row first.
Status InsertDetailRow(IJWRYNDSBTaxDetailItem* row);
Status UpdateDetailRow(IJWRYNDSBTaxDetailItem* row);
Status DeleteDetailRow(IJWRYNDSBTaxDetailItem* row);

// One summary per taxpayer, category and period: a rule failure naming the
// month of the summary already stored.
Status CheckNewSettlement(IJWRYNDSBTaxSummaryItem* summary);
// The summary's own row (its detail rows are the caller's batch).
Status InsertSummaryRow(IJWRYNDSBTaxSummaryItem* summary);
// The summary's own row; refused for a declared summary.
Status UpdateSummaryRow(IJWRYNDSBTaxSummaryItem* summary);
// The summary and its rows; refused for a declared summary.
Status DeleteSummary(IJWRYNDSBTaxSummaryItem* summary);

// The insert statements as the save runs them (also for the benchmark's
// floor, which runs the same statements).
std::string InsertSummarySQL(IJWRYNDSBTaxSummaryItem* summary);
std::string InsertDetailSQL(IJWRYNDSBTaxDetailItem* row);

}  // namespace kq
