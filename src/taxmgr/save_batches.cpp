// The two save batches: summaries with their rows, and detail rows alone.
// One batch is one database transaction, committed at its end also when
// single records failed; each summary runs in a savepoint of its own, so a
// summary that fails leaves nothing of itself behind. The batch's report is
// written before the commit: a report that cannot be written fails the
// batch with nothing stored, and a commit that fails removes the report. A
// transaction step that fails (begin, commit, a savepoint's release or
// rollback) fails the whole batch: everything is rolled back, the caches
// stay as they were and no report claims what was not stored.
#include "src/taxmgr/save_batches.h"

#include <optional>
#include <vector>

#include "src/frame/db_transaction.h"
#include "src/frame/log.h"
#include "src/frame/operation.h"
#include "src/frame/progress.h"
#include "src/frame/services.h"
#include "src/records/settlement_store.h"
#include "src/taxmgr/result_report.h"

namespace kq {

namespace {

constexpr const char* kSaveMethod = "TJWRYNDSBTaxManager.SaveSummaryItems";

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

Status SaveRow(const DetailAction& action, IJWRYNDSBTaxDetailItem* row) {
  if (action.kind == DetailAction::Insert) return InsertDetailRow(row);
  if (action.kind == DetailAction::Update) return UpdateDetailRow(row);
  return DeleteDetailRow(row);
}

// What a batch's report line says of a record that failed: a failed
// statement by the fixed text (its cause logged), anything else by its text.
std::string FailureLine(const std::string& method, const Status& failed) {
  if (failed.code() != kErrDatabase) return failed.text();
  LogError("[" + method + "]" + failed.text());
  return kMsgDatabase;
}

// Commits the batch's transaction after its report was written; a failed
// commit takes the report with it.
void CommitWithReport(DbTransaction& transaction, const std::string& report) {
  try {
    transaction.Commit();
  } catch (...) {
    if (!report.empty()) DropResultReport(report);
    throw;
  }
}

Status NoData() { return Status::Error(kErrBusiness, "没有可处理的数据。"); }

}  // namespace

Status SaveBatches::Summaries(IJWRYNDSBTaxSummaryItems* summaries, const std::string& saveType,
                              IProgressView* progress, const TaxRefusals& refusals, std::string* report) {
  if (!summaries) return Status::Error(kErrCaught, "[" + std::string(kSaveMethod) + "]汇总数据为空。");
  const int32_t n = summaries->GetCount();
  if (n == 0) return NoData();
  Ref<IProgressView> view = ProgressOrDefault(progress);
  StartSteps(view.get(), n);
  // The summaries as the batch was given them: the collection may be the
  // current summaries themselves, which a delete takes summaries out of.
  std::vector<Ref<IJWRYNDSBTaxSummaryItem>> given;
  given.reserve(static_cast<size_t>(n));
  for (int32_t i = 0; i < n; ++i) given.push_back(summaries->GetSummary(i));
  SummaryBatch batch(current_, saveType, refusals);
  {
    ProgressEnd end(view.get());
    DbTransaction transaction(DB().get());
    const StepTexts texts("正在处理[%d/%d]", n);
    for (int32_t i = 1; i <= n; ++i) {
      ProgressStep(view.get(), texts.Of(i), i);
      SaveOne(batch, given[static_cast<size_t>(i - 1)].get(), view.get());
    }
    KQ_RETURN_IF_ERROR(WriteResultReport(batch.ReportText(n), report));
    CommitWithReport(transaction, *report);
  }
  batch.ApplyTo(current_);
  NotifyDataChanged("JWRYNDSBHZB");
  NotifyDataChanged("JWRYNDSBMXB");
  return Status::Ok();
}

void SaveBatches::SaveOne(SummaryBatch& batch, IJWRYNDSBTaxSummaryItem* summary, IProgressView* progress) {
  if (const std::string* refusal = batch.RefusalOf(summary)) {
    batch.Failed(*refusal);
    return;
  }
  const std::string type = batch.SaveTypeOf(summary);
  if (type != kSaveInsert && type != kSaveUpdate && type != kSaveDelete) {
    batch.Failed("无效的保存类型：" + type);
    return;
  }
  DbTransaction savepoint(DB().get());
  Status saved;
  if (type == kSaveInsert) saved = InsertSummary(summary, progress);
  else if (type == kSaveUpdate) saved = UpdateSummary(summary);
  else saved = DeleteSummary(summary);
  if (!saved.ok()) {
    savepoint.Rollback();
    batch.Failed(FailureLine(kSaveMethod, saved));
    return;
  }
  savepoint.Commit();
  batch.Saved(summary, type);
}

Status SaveBatches::InsertSummary(IJWRYNDSBTaxSummaryItem* summary, IProgressView* progress) {
  return Guarded("TJWRYNDSBTaxManager.SaveObject_Insert", [&]() -> Status {
    KQ_RETURN_IF_ERROR(CheckNewSettlement(summary));
    KQ_RETURN_IF_ERROR(InsertSummaryRow(summary));
    Ref<IJWRYNDSBTaxDetailItems> rows = summary->GetDetailItems();
    if (!rows || rows->GetCount() == 0)
      return Status::Error(kErrBusiness, "汇总数据没有明细数据，无法保存。");
    // The rows in their own batch; its report file is what a failure names.
    // The summary is saved only with every one of its rows.
    DetailBatchOutcome outcome;
    KQ_RETURN_IF_ERROR(Details(rows.get(), kSaveInsert, progress, true, &outcome));
    if (outcome.failures > 0) return Status::Error(kErrReportFile, outcome.report);
    return Status::Ok();
  });
}

Status SaveBatches::UpdateSummary(IJWRYNDSBTaxSummaryItem* summary) {
  return Guarded("TJWRYNDSBTaxManager.SaveObject_Update", [&]() -> Status {
    KQ_RETURN_IF_ERROR(UpdateSummaryRow(summary));
    Ref<IJWRYNDSBTaxDetailItems> rows = summary->GetDetailItems();
    if (!rows) return Status::Error(kErrBusiness, "汇总数据没有明细数据，无法保存。");
    // Rows are only updated: a row missing from the table stays missing.
    for (int32_t i = 0; i < rows->GetCount(); ++i) KQ_RETURN_IF_ERROR(UpdateDetailRow(rows->GetDetail(i).get()));
    return Status::Ok();
  });
}

Status SaveBatches::Details(IJWRYNDSBTaxDetailItems* details, const std::string& saveType, IProgressView* progress,
                            bool nested, DetailBatchOutcome* outcome) {
  if (!details) return Status::Error(kErrCaught, "[" + std::string(kSaveMethod) + "]明细数据为空。");
  const int32_t n = details->GetCount();
  if (n == 0) return NoData();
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
      const Status saved = SaveRow(action, details->GetDetail(i - 1).get());
      if (!saved.ok()) LogError("[" + std::string(kSaveMethod) + "]" + saved.text());
      ++(saved.ok() ? successes : failures);
    }
    // The rows of an inserted summary report only a failure: that report is
    // what the summary batch names for the summary. A success's report could
    // never be read, as the summary batch's own report replaces it.
    if (!nested || failures > 0)
      KQ_RETURN_IF_ERROR(WriteResultReport(ResultReportText(n, successes, failures, action.word), &outcome->report));
    if (transaction) CommitWithReport(*transaction, outcome->report);
  }
  outcome->count = n;
  outcome->failures = failures;
  NotifyDataChanged("JWRYNDSBMXB");
  return Status::Ok();
}

}  // namespace kq
