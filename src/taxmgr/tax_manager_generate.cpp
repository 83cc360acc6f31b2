// Generation of a year's annual summaries for chosen taxpayers (saved at
// once), and one taxpayer's summary of a month, category and year, taken
// from the caches or built without saving. The work is Generation's
// (generation.h), which also saves what it built.
#include "src/frame/operation.h"
#include "src/taxmgr/generation.h"
#include "src/taxmgr/settlement_records.h"
#include "src/taxmgr/tax_manager.h"

namespace kq {

namespace {

// Runs one generation at the operation boundary; a written save report
// becomes code 2 with its file name.
int32_t Generate(IErrorInfo* lastError, const std::string& method, bool newer, INsrItems* taxpayers,
                 Ref<IJWRYNDSBTaxSummaryItems>& summaries, IProgressView* progress, CurrentData& current) {
  return RunStatusOperation(lastError, method, [&]() -> Status {
    std::string report;
    KQ_RETURN_IF_ERROR(Generation(method, newer).Run(taxpayers, summaries, progress, current, &report));
    if (!report.empty()) lastError->SetError(kErrReportFile, report);
    return Status::Ok();
  });
}

}  // namespace

int32_t TJWRYNDSBTaxManager::GenerateTaxItemsByNsr(INsrItems* taxpayers, Ref<IJWRYNDSBTaxSummaryItems>& summaries,
                                                   IProgressView* progress) {
  return Generate(lastError_.get(), "TJWRYNDSBTaxManager.GenerateTaxItemsByNsr", false, taxpayers, summaries,
                  progress, current_);
}

int32_t TJWRYNDSBTaxManager::GenerateTaxItemsByNsrNew(INsrItems* taxpayers,
                                                      Ref<IJWRYNDSBTaxSummaryItems>& summaries,
                                                      IProgressView* progress) {
  return Generate(lastError_.get(), "TJWRYNDSBTaxManager.GenerateTaxItemsByNsrNew", true, taxpayers, summaries,
                  progress, current_);
}

Ref<IJWRYNDSBTaxSummaryItem> TJWRYNDSBTaxManager::GetSummaryItemByNsrItem(INsrItem* taxpayer,
                                                                          const std::string& sdyf,
                                                                          const std::string& bblb,
                                                                          const std::string& sbnd) {
  Ref<IJWRYNDSBTaxSummaryItem> result;
  RunProcedure(lastError_.get(), "TJWRYNDSBTaxManager.GetSummaryItemByNsrItem", [&] {
    if (!taxpayer || !taxpayer->ForeignFlag() || taxpayer->StatusNo() != 0) return;
    if (!current_.Summaries()) throw Error("没有加载当期数据，请先加载当期数据。");
    if (Ref<IJWRYNDSBTaxSummaryItem> cached = current_.FindSummary(taxpayer->NSRID(), sdyf, bblb, sbnd)) {
      // A copy: the caller never holds the cached summary itself.
      result = NewSummaryRecord();
      result->AssignFrom(cached.get());
    }
    if (!result) result = GenerateTempItem(taxpayer, sdyf, bblb, sbnd);
    if (result) declared_.ApplyTo(result.get());
  });
  return result;
}

Ref<IJWRYNDSBTaxSummaryItem> TJWRYNDSBTaxManager::GenerateTempItem(INsrItem* taxpayer, const std::string& sdyf,
                                                                   const std::string& bblb,
                                                                   const std::string& sbnd) {
  // A summary that could not be read whole is no answer: null, with the
  // reason in LastError.
  Ref<IJWRYNDSBTaxSummaryItem> summary;
  if (RunStatusOperation(lastError_.get(), "TJWRYNDSBTaxManager.GenerateTempItem", [&] {
        return BuildTempSummary(taxpayers_.get(), taxpayer, sdyf, bblb, sbnd, summary);
      }) != 0)
    summary.reset();
  return summary;
}

}  // namespace kq
