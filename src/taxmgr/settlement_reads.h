// The loaders' reads of the settlement tables: the query rows copied into
// records, the stored rows of a period or of one summary, and the summaries
// of a condition. Each answers a Status (1000002 with the statement for a
// failed read, 1000001 for a value that does not fit its property).
#pragma once

#include <memory>
#include <string>

#include "kq/base/query_columns.h"
#include "kq/base/status.h"
#include "kq/host/database.h"
#include "kq/records.h"
#include "src/taxmgr/detail_columns.h"
#include "src/taxmgr/loader_rows.h"

namespace kq {

// Copies the query's current row into a summary: the NSRID column attaches
// the taxpayer record of taxpayers (the agent's list), other columns go to
// the same-named properties.
Status ReadSummaryRow(IJWRYNDSBTaxSummaryItem* summary, QueryColumns& columns, INsrItems* taxpayers);
Status ReadSummaryRow(IJWRYNDSBTaxSummaryItem* summary, IDBQuery* query, INsrItems* taxpayers);
// The same for a detail row; a row of the columns' class takes its cells
// straight into its fields.
Status ReadDetailRow(IJWRYNDSBTaxDetailItem* detail, DetailColumns& columns);

// The rows of a detail statement into details (created or cleared), read
// one at a time; progress: the caller's view, or null.
Status LoadDetailRows(const std::string& sql, Ref<IJWRYNDSBTaxDetailItems>& details, IProgressView* progress);
// The detail statements: every row of the tax years of the declaration
// months from..to, and the rows of one summary.
std::string PeriodDetailSQL(const std::string& from, const std::string& to);
std::string SummaryDetailSQL(const std::string& hzid);

// The summaries of the condition's filter (ConditionToSQL): the collection
// created or cleared, the statement opened into rows (its steps shown on
// the caller's view).
Status OpenSummaryQuery(const std::string& filter, Ref<IJWRYNDSBTaxSummaryItems>& summaries, IProgressView* shown,
                        std::unique_ptr<LoaderRows>& rows);

}  // namespace kq
