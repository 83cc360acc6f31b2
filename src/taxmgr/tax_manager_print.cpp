// The five print operations of the manager; the print frame and its steps
// are print_jobs.h.
#include "src/frame/operation.h"
#include "src/taxmgr/print_jobs.h"
#include "src/taxmgr/tax_manager.h"

namespace kq {

namespace {

// One print at the operation boundary; the error information starts clear.
template <class F>
int32_t RunPrintOperation(IErrorInfo* lastError, const char* operation, F&& print) {
  // The operation name is joined from kClassName, a dot and the method's own name, so the string
  // each caller passes must match its method.
  return RunStatusOperation(lastError, std::string(TJWRYNDSBTaxManager::kClassName) + "." + operation, [&] {
    // Clearing happens inside the operation and before the print, so an error left by an earlier
    // call cannot be taken for one of this print. Clearing after print() would wipe what the print
    // itself had set.
    lastError->ClearError();
    return print();
  });
}

}  // namespace

int32_t TJWRYNDSBTaxManager::PrintObjects_HZ(IJWRYNDSBTaxSummaryItems* summaries, IProgressView* progress) {
  // This print takes the whole summary list and no days; the other four take a single summary and
  // share PrintSummaryForm.
  return RunPrintOperation(lastError_.get(), "PrintObjects_HZ", [&] { return PrintSummaryList(summaries, progress); });
}

int32_t TJWRYNDSBTaxManager::PrintObjects_JNGZ(IJWRYNDSBTaxSummaryItem* summary, const std::vector<int32_t>& days,
                                               IProgressView* progress) {
  // The first argument of PrintSummaryForm selects which form is printed; summary, days and
  // progress pass through unchanged.
  return RunPrintOperation(lastError_.get(), "PrintObjects_JNGZ",
                           [&] { return PrintSummaryForm(kDaysInChina, summary, days, progress); });
}

int32_t TJWRYNDSBTaxManager::PrintSummaryObjects_GZXJ(IJWRYNDSBTaxSummaryItem* summary,
                                                      const std::vector<int32_t>& days, IProgressView* progress) {
  // The lambda holds references to this method's parameters, which stay valid because the print
  // finishes before RunPrintOperation returns.
  return RunPrintOperation(lastError_.get(), "PrintSummaryObjects_GZXJ",
                           [&] { return PrintSummaryForm(kWageIncome, summary, days, progress); });
}

int32_t TJWRYNDSBTaxManager::PrintSummaryObjects_MSSD(IJWRYNDSBTaxSummaryItem* summary,
                                                      const std::vector<int32_t>& days, IProgressView* progress) {
  return RunPrintOperation(lastError_.get(), "PrintSummaryObjects_MSSD",
                           [&] { return PrintSummaryForm(kTaxExempt, summary, days, progress); });
}

int32_t TJWRYNDSBTaxManager::PrintSummaryObjects_GRSD(IJWRYNDSBTaxSummaryItem* summary,
                                                      const std::vector<int32_t>& days, IProgressView* progress) {
  return RunPrintOperation(lastError_.get(), "PrintSummaryObjects_GRSD",
                           [&] { return PrintSummaryForm(kSettlementForm, summary, days, progress); });
}

}  // namespace kq
