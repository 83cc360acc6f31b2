/*
 * Keeps the running account of a summary save: a summary is resolved to insert or update, then
 * recorded as saved or failed, and the report and the cache upkeep are both drawn from those
 * records. SaveTypeOf reads the keys that Saved collects, so one summary must be recorded before
 * the next is resolved.
 */
#include "src/taxmgr/summary_batch.h"

#include "kq/base/month.h"
#include "src/frame/services.h"
#include "src/taxmgr/result_report.h"

namespace kq {

SummaryBatch::SummaryBatch(const CurrentData& current, std::string saveType, const TaxRefusals& refusals)
    : current_(current),
      saveType_(std::move(saveType)),
      refusals_(refusals),
      currentMonth_(Period()->CurrentTaxMonth()) {}

std::string SummaryBatch::SaveTypeOf(IJWRYNDSBTaxSummaryItem* summary) const {
  if (saveType_ != kSaveInsert) return saveType_;
  if (current_.ExistsInCurrentData(summary)) return kSaveUpdate;
  const std::string key = SettlementKey(summary);
  // A second summary with the key of one already inserted becomes an update; an empty key matches
  // nothing and stays an insert.
  return !key.empty() && inserted_.count(key) ? kSaveUpdate : saveType_;
}

void SummaryBatch::Saved(IJWRYNDSBTaxSummaryItem* summary, const std::string& saveType) {
  // The stored reference keeps the summary alive until ApplyTo.
  saved_.emplace_back(summary, saveType);
  // What the upkeep will add to the current summaries counts as current for
  // the rest of the batch.
  if (saveType == kSaveInsert && current_.Summaries() && SameMonth(summary->GetSDYF(), currentMonth_))
    inserted_.insert(SettlementKey(summary));
}

void SummaryBatch::Failed(const std::string& message) {
  ++failures_;
  errors_ += message + "\r\n";
}

void SummaryBatch::ApplyTo(CurrentData& current) const {
  for (const auto& [summary, saveType] : saved_) current.UpdateCurrentData(summary.get(), saveType);
}

std::string SummaryBatch::ReportText(int32_t count) const {
  std::string report = ResultReportText(count, static_cast<int32_t>(saved_.size()), failures_, "");
  if (!errors_.empty()) report += "\r\n其中：\r\n" + errors_;
  return report;
}

}  // namespace kq
