// The data sets of the five prints: the summary list, and for one summary
// the days worked in China (JNGZ), the wage income confirmation (GZXJ), the
// tax-exempt income confirmation (MSSD) and the settlement form (GRSD).
// Each is a host data set of text fields (IBaseFuncs) filled row by row;
// each raises kq::Error when the host gives no data set or refuses a field.
#pragma once

#include <vector>

#include "kq/host/print_data_set.h"
#include "kq/progress_view.h"
#include "kq/records.h"

namespace kq {

Ref<IPrintDataSet> SummaryListDataSet(IJWRYNDSBTaxSummaryItems* summaries, IProgressView* progress);
Ref<IPrintDataSet> DaysInChinaDataSet(IJWRYNDSBTaxSummaryItem* summary, const std::vector<int32_t>& daysPerMonth,
                                      IProgressView* progress);
Ref<IPrintDataSet> WageIncomeDataSet(IJWRYNDSBTaxSummaryItem* summary, IProgressView* progress);
Ref<IPrintDataSet> TaxExemptDataSet(IJWRYNDSBTaxSummaryItem* summary, IProgressView* progress);
// The settlement form's month rows only; its bonus and total rows are
// SettlementFormCountRows.
Ref<IPrintDataSet> SettlementFormDataSet(IJWRYNDSBTaxSummaryItem* summary, IProgressView* progress);
void SettlementFormCountRows(IPrintDataSet* data, IJWRYNDSBTaxSummaryItem* summary);

// "一月" to "十二月" for 1 to 12; empty for any other number.
std::string MonthName(int32_t month);

}  // namespace kq
