// The print frame of the manager's five print operations: each builds its
// data set and its parameters in named steps ("DoCreatePrintDataSet_" and
// "DoSetPrintParams_" with the kind, and "DoAddCountInfo_GRSD"), each step
// logged and caught like an operation, and hands both, with the kind's
// layout files, to the host's report service. Each answers a Status: code 1
// "没有可处理的数据！" for input without data, 2002020 when no data set was
// built (the step's error logged), 1000001 naming the step whose parameters
// failed, 2002024 with the service's text when it refused the report.
#pragma once

#include <cstdint>
#include <vector>

#include "kq/base/status.h"
#include "kq/progress_view.h"
#include "kq/records.h"

namespace kq {

// One print: its kind (HZ, JNGZ, GZXJ, MSSD, GRSD), the layout files' base
// name, its title.
struct PrintKind {
  const char* kind;
  const char* report;
  const char* title;
};

extern const PrintKind kSummaryList;     // HZ
extern const PrintKind kDaysInChina;     // JNGZ: needs the days of all twelve months
extern const PrintKind kWageIncome;      // GZXJ
extern const PrintKind kTaxExempt;       // MSSD
extern const PrintKind kSettlementForm;  // GRSD

// The summary list of the collection.
Status PrintSummaryList(IJWRYNDSBTaxSummaryItems* summaries, IProgressView* progress);
// One summary's form of the kind.
Status PrintSummaryForm(const PrintKind& kind, IJWRYNDSBTaxSummaryItem* summary,
                        const std::vector<int32_t>& daysPerMonth, IProgressView* progress);

}  // namespace kq
