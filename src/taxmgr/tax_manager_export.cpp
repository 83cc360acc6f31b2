// The two spreadsheet exports of the manager (summary_exports.h).
#include "src/frame/operation.h"
#include "src/frame/progress.h"
#include "src/taxmgr/summary_exports.h"
#include "src/taxmgr/tax_manager.h"

namespace kq {

// The Status of the export becomes the returned code, 0 for success, and a failure is recorded in
// lastError_.
int32_t TJWRYNDSBTaxManager::ExportSummaryObjects_HZ(IJWRYNDSBTaxSummaryItems* summaries, const std::string& fileName) {
  return RunStatusOperation(lastError_.get(), "TJWRYNDSBTaxManager.ExportSummaryObjects_HZ",
                            [&] { return ExportSummaryList(summaries, fileName); });
}

// The kind is passed on unchanged; by SummarySheetMask, 2 selects the third sheet alone, 4 all
// four, and a larger value none.
int32_t TJWRYNDSBTaxManager::ExportSingleSummaryObject(IJWRYNDSBTaxSummaryItem* summary, const std::string& fileName,
                                                       uint8_t kind, IProgressView* progress) {
  return RunStatusOperation(lastError_.get(), "TJWRYNDSBTaxManager.ExportSingleSummaryObject", [&] {
    Ref<IProgressView> view = ProgressOrDefault(progress);  // accepted, not shown
    return ExportSummaryWorkbook(summary, fileName, kind);
  });
}

}  // namespace kq
