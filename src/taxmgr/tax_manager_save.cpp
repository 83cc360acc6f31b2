// The two save batches: summaries with their rows, and detail rows alone.
// One batch is one database transaction, committed also when records failed
// or an error was raised; each summary runs in its own savepoint, so a
// summary that fails leaves nothing of itself behind.
#include <vector>

#include "kq/base/format.h"
#include "src/frame/operation.h"
#include "src/frame/progress.h"
#include "src/frame/services.h"
#include "src/taxmgr/result_report.h"
#include "src/taxmgr/tax_manager.h"

namespace kq {

namespace {

constexpr const char* kSaveMethod = "TJWRYNDSBTaxManager.SaveSummaryItems(";

// The batch's transaction: begun on construction; committed when the batch
// ends, however it ends, and then the progress display is ended. A batch
// that runs inside a summary's savepoint (db null) has no transaction of its
// own: the savepoint already decides what stays.
class BatchTransaction {
 public:
  BatchTransaction(IDBMechanism* db, IProgressView* view) : db_(db), view_(view) {
    if (db_) db_->BeginTrans();
  }
  ~BatchTransaction() {
    if (db_) db_->Commit();
    view_->EndProgress();
  }
  BatchTransaction(const BatchTransaction&) = delete;
  BatchTransaction& operator=(const BatchTransaction&) = delete;

 private:
  IDBMechanism* db_;
  IProgressView* view_;
};

void StartSteps(IProgressView* view, int32_t n) {
  view->PrepareSteps();
  view->SetMax(n);
  view->StartSteps();
}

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
    BatchCounts counts;
    counts.count = n;
    std::string errors;
    // The summaries as the batch was given them: the collection may be the
    // current summaries themselves, which a delete takes summaries out of.
    std::vector<Ref<IJWRYNDSBTaxSummaryItem>> batch;
    batch.reserve(static_cast<size_t>(n));
    for (int32_t i = 0; i < n; ++i) batch.push_back(summaries->GetSummary(i));
    {
      IndexCurrentSummaries();
      struct IndexScope {
        TJWRYNDSBTaxManager& m;
        ~IndexScope() { m.DropCurrentSummaryIndex(); }
      } indexScope{*this};
      Ref<IDBMechanism> db = DB();
      BatchTransaction transaction(db.get(), view.get());
      for (int32_t i = 1; i <= n; ++i) {
        ProgressStep(view.get(), Format("正在处理[%d/%d]", i, n), i);
        if (SaveOneSummary(batch[static_cast<size_t>(i - 1)].get(), saveType, view.get())) {
          ++counts.successes;
        } else {
          ++counts.failures;
          errors += lastError_->GetErrorMessage() + "\r\n";
        }
      }
    }
    NotifyDataChanged("JWRYNDSBHZB");
    NotifyDataChanged("JWRYNDSBMXB");
    std::string report = ResultReportText(n, counts.successes, counts.failures, "");
    if (!errors.empty()) report += "\r\n其中：\r\n" + errors;
    WriteResultReport(report, lastError_.get());
    return 0;
  });
}

bool TJWRYNDSBTaxManager::SaveOneSummary(IJWRYNDSBTaxSummaryItem* summary, const std::string& saveType,
                                         IProgressView* progress) {
  std::string type = saveType;
  if (type == kSaveInsert && ExistsInCurrentData(summary)) type = kSaveUpdate;
  if (type != kSaveInsert && type != kSaveUpdate && type != kSaveDelete) return false;

  Ref<IDBMechanism> db = DB();
  if (!db->BeginTrans()) {
    lastError_->SetError(kErrDatabase, kMsgDatabase);
    return false;
  }
  bool saved = false;
  try {
    if (type == kSaveInsert) saved = SaveObject_Insert(summary, progress);
    else if (type == kSaveUpdate) saved = SaveObject_Update(summary);
    else saved = SaveObject_Delete(summary);
  } catch (...) {
    db->Rollback();
    throw;
  }
  if (saved && db->Commit()) return true;
  if (saved) lastError_->SetError(kErrDatabase, kMsgDatabase);
  db->Rollback();
  return false;
}

int32_t TJWRYNDSBTaxManager::SaveSummaryItems(IJWRYNDSBTaxDetailItems* details, const std::string& saveType,
                                              IProgressView* progress) {
  BatchCounts counts;
  return SaveDetailBatch(details, saveType, progress, counts, false);
}

int32_t TJWRYNDSBTaxManager::SaveDetailBatch(IJWRYNDSBTaxDetailItems* details, const std::string& saveType,
                                             IProgressView* progress, BatchCounts& counts, bool nested) {
  counts = BatchCounts{};
  return RunOperation(lastError_.get(), kSaveMethod, -1, [&]() -> int32_t {
    if (!details) return -1;
    const int32_t n = details->GetCount();
    if (n == 0) {
      lastError_->SetError(kErrBusiness, "没有可处理的数据。");
      return -1;
    }
    Ref<IProgressView> view = ProgressOrDefault(progress);
    StartSteps(view.get(), n);
    counts.count = n;
    const DetailAction action = ActionOf(saveType);
    {
      Ref<IDBMechanism> db = nested ? Ref<IDBMechanism>() : DB();
      BatchTransaction transaction(db.get(), view.get());
      for (int32_t i = 1; action.kind != DetailAction::None && i <= n; ++i) {
        ProgressStep(view.get(), Format(action.progressText, i, n), i);
        Ref<IJWRYNDSBTaxDetailItem> row = details->GetDetail(i - 1);
        bool saved = false;
        if (action.kind == DetailAction::Insert) saved = SaveObject_Insert(row.get());
        else if (action.kind == DetailAction::Update) saved = SaveObject_Update(row.get());
        else saved = SaveObject_Delete(row.get());
        ++(saved ? counts.successes : counts.failures);
      }
    }
    NotifyDataChanged("JWRYNDSBMXB");
    // The rows of an inserted summary report only a failure: that report is
    // what the summary batch names for the summary. A success's report could
    // never be read, as the summary batch's own report replaces it.
    if (!nested || counts.failures > 0)
      WriteResultReport(ResultReportText(n, counts.successes, counts.failures, action.word), lastError_.get());
    return counts.failures == n ? -1 : 0;
  });
}

}  // namespace kq
