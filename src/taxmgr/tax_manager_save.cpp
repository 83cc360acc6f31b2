// The manager's two save operations: the summary batch and the detail batch
// (save_batches.h), each at the operation boundary, which turns a failed
// step into LastError and a written report into code 2 with its file name.
#include "src/frame/log.h"
#include "src/frame/operation.h"
#include "src/taxmgr/save_batches.h"
#include "src/taxmgr/tax_manager.h"

namespace kq {

namespace {

constexpr const char* kSaveMethod = "TJWRYNDSBTaxManager.SaveSummaryItems";

// An absent collection: nothing to process and nothing to say (the error
// information stays as it was).
int32_t NoCollection() {
  LogScope scope(kSaveMethod);
  return -1;
}

}  // namespace

int32_t TJWRYNDSBTaxManager::SaveSummaryItems(IJWRYNDSBTaxSummaryItems* summaries, const std::string& saveType,
                                              IProgressView* progress) {
  if (!summaries) return NoCollection();
  return RunStatusOperation(lastError_.get(), kSaveMethod, [&] {
    std::string report;
    KQ_RETURN_IF_ERROR(SaveBatches(current_).Summaries(summaries, saveType, progress, TaxRefusals(), &report));
    lastError_->SetError(kErrReportFile, report);
    return Status::Ok();
  });
}

int32_t TJWRYNDSBTaxManager::SaveSummaryItems(IJWRYNDSBTaxDetailItems* details, const std::string& saveType,
                                              IProgressView* progress) {
  if (!details) return NoCollection();
  return RunStatusOperation(lastError_.get(), kSaveMethod, [&]() -> Status {
    SaveBatches::DetailBatchOutcome outcome;
    KQ_RETURN_IF_ERROR(SaveBatches(current_).Details(details, saveType, progress, false, &outcome));
    // Every row failed: the batch failed, its report says why.
    if (outcome.failures == outcome.count) return Status::Error(kErrReportFile, outcome.report);
    lastError_->SetError(kErrReportFile, outcome.report);
    return Status::Ok();
  });
}

}  // namespace kq
