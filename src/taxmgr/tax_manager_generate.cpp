// Generation of a year's annual summaries for chosen taxpayers (saved at
// once), and one taxpayer's summary of a month, category and year, taken
// from the caches or built without saving. The work is Generation's
// (generation.h); the operations here run it and save what it built.
#include "src/frame/operation.h"
#include "src/frame/progress.h"
#include "src/frame/services.h"
#include "src/records/tax_summary_items.h"
#include "src/taxmgr/generation.h"
#include "src/taxmgr/save_batches.h"
#include "src/taxmgr/settlement_records.h"
#include "src/taxmgr/tax_manager.h"

namespace kq {

int32_t TJWRYNDSBTaxManager::GenerateTaxItemsByNsr(INsrItems* taxpayers, Ref<IJWRYNDSBTaxSummaryItems>& summaries,
                                                   IProgressView* progress) {
  return GenerateSummaries("TJWRYNDSBTaxManager.GenerateTaxItemsByNsr", false, taxpayers, summaries, progress);
}

int32_t TJWRYNDSBTaxManager::GenerateTaxItemsByNsrNew(INsrItems* taxpayers,
                                                      Ref<IJWRYNDSBTaxSummaryItems>& summaries,
                                                      IProgressView* progress) {
  return GenerateSummaries("TJWRYNDSBTaxManager.GenerateTaxItemsByNsrNew", true, taxpayers, summaries, progress);
}

int32_t TJWRYNDSBTaxManager::GenerateSummaries(const std::string& method, bool newer, INsrItems* taxpayers,
                                               Ref<IJWRYNDSBTaxSummaryItems>& summaries, IProgressView* progress) {
  return RunStatusOperation(lastError_.get(), method, [&]() -> Status {
    Ref<IProgressView> view = ProgressOrDefault(progress);
    // The current summaries decide which new summaries are already stored:
    // handed in as the collection to fill, they are kept and a new
    // collection is handed back instead.
    if (summaries && summaries.get() != current_.Summaries().get()) summaries->Clear();
    else summaries = MakeRef<TJWRYNDSBTaxSummaryItems>();
    Generation generation(method, newer);
    KQ_RETURN_IF_ERROR(generation.ReadPriorData(current_));
    if (generation.ReadItsOwn())
      current_.ReplacePrior(generation.Wage(), generation.Bonus(), generation.Details());
    KQ_RETURN_IF_ERROR(generation.Build(taxpayers, summaries.get(), view.get()));
    if (summaries->GetCount() > 0) {
      std::string report;
      KQ_RETURN_IF_ERROR(
          SaveBatches(current_).Summaries(summaries.get(), kSaveInsert, view.get(), generation.Refusals(), &report));
      lastError_->SetError(kErrReportFile, report);
      current_.ReplaceSummaries(generation.Kept(summaries));
    }
    ProcessMessages();
    return Status::Ok();
  });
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
    if (result) ApplyDeclaredFlag(result.get());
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
