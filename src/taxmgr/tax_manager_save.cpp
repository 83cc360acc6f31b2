// The two save batches: summaries with their rows, and detail rows alone.
// One batch is one database transaction, committed at its end also when
// single records failed; each summary runs in a savepoint of its own, so a
// summary that fails leaves nothing of itself behind. A transaction step
// that fails (begin, commit, a savepoint's release or rollback) fails the
// whole batch: everything is rolled back, the caches stay as they were and
// no report claims what was not stored.
#include <optional>
#include <vector>

#include "src/frame/db_transaction.h"
#include "src/frame/operation.h"
#include "src/frame/progress.h"
#include "src/frame/services.h"
#include "src/taxmgr/result_report.h"
#include "src/taxmgr/summary_batch.h"
#include "src/taxmgr/tax_manager.h"

namespace kq {

namespace {

constexpr const char* kSaveMethod = "TJWRYNDSBTaxManager.SaveSummaryItems(";

// Tells the host that a table changed, for the current tax month.
void NotifyDataChanged(const std::string& table) {
  Ref<IKjywrInfo> agent = Agent();
  UIService()->NotifyDataChanged(table, agent->RegistrationSeq(), Period()->CurrentTaxMonth(), "SDYF",
                                 agent->SWDJZH(), agent->KJYWRID());
}

// What a detail batch does with each row.
struct DetailAction {
  enum Kind { None, Insert, Update, Delete } kind = None;
  const char* word = "";
  const char* progressText = "";
};

DetailAction ActionOf(const std::string& saveType) {
  if (saveType == kSaveInsert) return {DetailAction::Insert, "新增", "正在新增[%d/%d]"};
  if (saveType == kSaveUpdate) return {DetailAction::Update, "更新", "正在更新[%d/%d]"};
  if (saveType == kSaveDelete) return {DetailAction::Delete, "删除", "正在删除[%d/%d]"};
  return {};
}

}  // namespace

int32_t TJWRYNDSBTaxManager::SaveSummaryItems(IJWRYNDSBTaxSummaryItems* summaries, const std::string& saveType,
                                              IProgressView* progress) {
  return RunOperation(lastError_.get(), kSaveMethod, -1, [&]() -> int32_t {
    if (!summaries) return -1;
    const int32_t n = summaries->GetCount();
    if (n == 0) {
      lastError_->SetError(kErrBusiness, "没有可处理的数据。");
      return -1;
    }
    Ref<IProgressView> view = ProgressOrDefault(progress);
    StartSteps(view.get(), n);
    // The summaries as the batch was given them: the collection may be the
    // current summaries themselves, which a delete takes summaries out of.
    std::vector<Ref<IJWRYNDSBTaxSummaryItem>> given;
    given.reserve(static_cast<size_t>(n));
    for (int32_t i = 0; i < n; ++i) given.push_back(summaries->GetSummary(i));
    SummaryBatch batch(current_, saveType);
    {
      ProgressEnd end(view.get());
      DbTransaction transaction(DB().get());
      const StepTexts texts("正在处理[%d/%d]", n);
      for (int32_t i = 1; i <= n; ++i) {
        ProgressStep(view.get(), texts.Of(i), i);
        SaveOneSummary(batch, given[static_cast<size_t>(i - 1)].get(), view.get());
      }
      transaction.Commit();
    }
    batch.ApplyTo(current_);
    NotifyDataChanged("JWRYNDSBHZB");
    NotifyDataChanged("JWRYNDSBMXB");
    WriteResultReport(batch.ReportText(n), lastError_.get());
    return 0;
  });
}

void TJWRYNDSBTaxManager::SaveOneSummary(SummaryBatch& batch, IJWRYNDSBTaxSummaryItem* summary,
                                         IProgressView* progress) {
  if (const std::string* refusal = TaxRefusalOf(summary)) {
    batch.Failed(*refusal);
    return;
  }
  const std::string type = batch.SaveTypeOf(summary);
  if (type != kSaveInsert && type != kSaveUpdate && type != kSaveDelete) {
    batch.Failed(lastError_->GetErrorMessage());
    return;
  }
  DbTransaction savepoint(DB().get());
  bool saved = false;
  if (type == kSaveInsert) saved = SaveObject_Insert(summary, progress);
  else if (type == kSaveUpdate) saved = SaveObject_Update(summary);
  else saved = SaveObject_Delete(summary);
  if (!saved) {
    const std::string message = lastError_->GetErrorMessage();
    savepoint.Rollback();
    batch.Failed(message);
    return;
  }
  savepoint.Commit();
  batch.Saved(summary, type);
}

int32_t TJWRYNDSBTaxManager::SaveSummaryItems(IJWRYNDSBTaxDetailItems* details, const std::string& saveType,
                                              IProgressView* progress) {
  return SaveDetailBatch(details, saveType, progress, false).result;
}

TJWRYNDSBTaxManager::DetailBatchResult TJWRYNDSBTaxManager::SaveDetailBatch(IJWRYNDSBTaxDetailItems* details,
                                                                            const std::string& saveType,
                                                                            IProgressView* progress, bool nested) {
  DetailBatchResult outcome;
  outcome.result = RunOperation(lastError_.get(), kSaveMethod, -1, [&]() -> int32_t {
    if (!details) return -1;
    const int32_t n = details->GetCount();
    if (n == 0) {
      lastError_->SetError(kErrBusiness, "没有可处理的数据。");
      return -1;
    }
    Ref<IProgressView> view = ProgressOrDefault(progress);
    StartSteps(view.get(), n);
    const DetailAction action = ActionOf(saveType);
    int32_t successes = 0, failures = 0;
    {
      ProgressEnd end(view.get());
      // The rows of an inserted summary run inside its savepoint, which
      // decides what of them stays.
      std::optional<DbTransaction> transaction;
      if (!nested) transaction.emplace(DB().get());
      const StepTexts texts(action.progressText, n);
      for (int32_t i = 1; action.kind != DetailAction::None && i <= n; ++i) {
        ProgressStep(view.get(), texts.Of(i), i);
        Ref<IJWRYNDSBTaxDetailItem> row = details->GetDetail(i - 1);
        bool saved = false;
        if (action.kind == DetailAction::Insert) saved = SaveObject_Insert(row.get());
        else if (action.kind == DetailAction::Update) saved = SaveObject_Update(row.get());
        else saved = SaveObject_Delete(row.get());
        ++(saved ? successes : failures);
      }
      if (transaction) transaction->Commit();
    }
    outcome.failures = failures;
    NotifyDataChanged("JWRYNDSBMXB");
    // The rows of an inserted summary report only a failure: that report is
    // what the summary batch names for the summary. A success's report could
    // never be read, as the summary batch's own report replaces it.
    if (!nested || outcome.failures > 0)
      WriteResultReport(ResultReportText(n, successes, outcome.failures, action.word), lastError_.get());
    return outcome.failures == n ? -1 : 0;
  });
  return outcome;
}

}  // namespace kq
