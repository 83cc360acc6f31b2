// Loading: summaries with their rows by a query condition (in bulk, or per
// summary in the newer form), the stored detail rows, and the taxpayers who
// still lack an annual summary.
#include <functional>
#include <memory>

#include "kq/base/format.h"
#include "kq/base/format_sql.h"
#include "kq/base/month.h"
#include "src/frame/operation.h"
#include "src/frame/progress.h"
#include "src/frame/services.h"
#include "src/frame/sql_exec.h"
#include "src/records/tax_detail_item.h"
#include "src/records/tax_detail_items.h"
#include "src/records/tax_keys.h"
#include "src/records/tax_summary_item.h"
#include "src/records/tax_summary_items.h"
#include "src/taxmgr/loader_rows.h"
#include "src/taxmgr/tax_manager.h"

namespace kq {

namespace {

constexpr const char* kLoadingText = "正在加载数据，请稍后";

// One phase of a load: a share of the progress maximum.
class PhaseRange {
 public:
  PhaseRange(IProgressView* view, int32_t low, int32_t high) : view_(view) { view_->PushRange(low, high); }
  ~PhaseRange() { view_->PopRange(); }
  PhaseRange(const PhaseRange&) = delete;
  PhaseRange& operator=(const PhaseRange&) = delete;

 private:
  IProgressView* view_;
};

const char* kSummarySelect =
    "SELECT A.* FROM JWRYNDSBHZB A, NSRJCXXZB B WHERE A.KJYWRID = %d  AND A.KJYWRID = B.KJYWRID  AND A.NSRID = "
    "B.NSRID %s";

}  // namespace

void TJWRYNDSBTaxManager::StatementFailed(const std::string& method, const std::string& sql,
                                          const std::string& errorText) {
  LogExecuteError(method, sql, errorText);
  lastError_->SetError(kErrDatabase, kMsgDatabase);
}

std::unique_ptr<LoaderRows> TJWRYNDSBTaxManager::OpenSummaryQuery(const std::string& method,
                                                                 IJWRYNDSBQueryCondition* condition,
                                                                 Ref<IJWRYNDSBTaxSummaryItems>& summaries,
                                                                 IProgressView* shown) {
  if (summaries) summaries->Clear();
  else summaries = MakeRef<TJWRYNDSBTaxSummaryItems>();
  auto rows = std::make_unique<LoaderRows>(
      FormatSQL(kSummarySelect, {Agent()->KJYWRID(), ConditionToSQL(condition)}), shown);
  if (rows->Open()) return rows;
  StatementFailed(method, rows->FailedSQL(), rows->ErrorText());
  return nullptr;
}

void TJWRYNDSBTaxManager::FinishSummaryLoad(IJWRYNDSBQueryCondition* condition,
                                            const Ref<IJWRYNDSBTaxSummaryItems>& summaries,
                                            const Ref<ITaxItems>& wage, const Ref<ITaxItems>& bonus,
                                            const Ref<IJWRYNDSBTaxDetailItems>& details) {
  SortSummaries(summaries.get());
  if (IsDefaultCondition(condition)) current_.Replace(wage, bonus, details, summaries);
}

bool TJWRYNDSBTaxManager::LoadSummaryRows(const std::string& method, LoaderRows& rows,
                                          IJWRYNDSBTaxSummaryItems* summaries,
                                          const std::function<bool(IJWRYNDSBTaxSummaryItem*)>& assemble) {
  IDBQuery& query = rows.Query();
  rows.StartSteps();
  QueryColumns columns(query, TJWRYNDSBTaxSummaryItem::ClassProps());
  for (int32_t i = 1; !query.Eof(); ++i, query.Next()) {
    rows.Step(i);
    Ref<IJWRYNDSBTaxSummaryItem> summary = MakeSummary();
    if (!GetItemByDBQuery(summary.get(), columns) || !assemble(summary.get())) return false;
    ApplyDeclaredFlag(summary.get());
    summaries->Add(summary.get());
  }
  if (rows.ReadThrough()) return true;
  StatementFailed(method, rows.FailedSQL(), rows.ErrorText());
  return false;
}

int32_t TJWRYNDSBTaxManager::LoadSummaryObjects(Ref<IJWRYNDSBTaxSummaryItems>& summaries,
                                                IJWRYNDSBQueryCondition* condition, IProgressView* progress) {
  const std::string method = "TJWRYNDSBTaxManager.LoadSummaryObjects";
  return RunOperation(lastError_.get(), method, -1, [&]() -> int32_t {
    Ref<IProgressView> view = ProgressOrDefault(progress);
    std::string from, to;
    GetPeriodRange(condition, from, to);
    view->BeginProgress(kLoadingText, 100, "进度");
    ProgressEnd end(view.get());

    // Everything of the period in four bulk reads. Rows assembled without
    // the prior data they should hold would pass for the taxpayer's, so a
    // failed read fails the load.
    Ref<ITaxItems> wage, bonus;
    Ref<IJWRYNDSBTaxDetailItems> details;
    {
      PhaseRange phase(view.get(), 0, 20);
      if (!InitPreWJZJ(wage, from, to, view.get())) return -1;
    }
    {
      PhaseRange phase(view.get(), 20, 40);
      if (!LoadPreQNJJ(bonus, from, to, view.get())) return -1;
    }
    {
      PhaseRange phase(view.get(), 40, 60);
      if (LoadDetailObjects(details, condition, progress) != 0) return -1;
    }
    {
      PhaseRange phase(view.get(), 60, 80);
      ReloadDeclareInfos();
    }

    std::unique_ptr<LoaderRows> rows = OpenSummaryQuery(method, condition, summaries, progress);
    if (!rows) return -1;
    {
      PhaseRange phase(view.get(), 80, 100);
      if (!LoadSummaryRows(method, *rows, summaries.get(), [&](IJWRYNDSBTaxSummaryItem* summary) {
            BuildMonthRows(wage.get(), bonus.get(), details.get(), summary);
            return true;
          }))
        return -1;
    }
    FinishSummaryLoad(condition, summaries, wage, bonus, details);
    return 0;
  });
}

int32_t TJWRYNDSBTaxManager::LoadSummaryObjectsNew(Ref<IJWRYNDSBTaxSummaryItems>& summaries,
                                                   IJWRYNDSBQueryCondition* condition, IProgressView* progress) {
  const std::string method = "TJWRYNDSBTaxManager.LoadSummaryObjectsNew";
  return RunOperation(lastError_.get(), method, -1, [&]() -> int32_t {
    Ref<IProgressView> view = ProgressOrDefault(progress);
    view->BeginProgress(kLoadingText, 100, "进度");
    ProgressEnd end(view.get());
    {
      PhaseRange phase(view.get(), 0, 20);
      ReloadDeclareInfos();
    }

    std::unique_ptr<LoaderRows> rows = OpenSummaryQuery(method, condition, summaries, progress);
    if (!rows) return -1;
    // Each summary reads exactly its own period and its own rows.
    Ref<ITaxItems> wage, bonus;
    Ref<IJWRYNDSBTaxDetailItems> details;
    {
      PhaseRange phase(view.get(), 20, 100);
      if (!LoadSummaryRows(method, *rows, summaries.get(), [&](IJWRYNDSBTaxSummaryItem* summary) {
            const std::string first = Month::OfDate(summary->GetQSRQ()).Text();
            const std::string last = Month::OfDate(summary->GetZZRQ()).Text();
            wage.reset();
            bonus.reset();
            details.reset();
            // The summary's own taxpayer: three keyed reads per summary.
            if (Ref<INsrItem> taxpayer = summary->GetTaxpayer()) {
              if (!InitPreWJZJNew(wage, first, last, nullptr, taxpayer->NSRID()) ||
                  !LoadPreQNJJNew(bonus, first, last, nullptr, taxpayer->NSRID()))
                return false;
            }
            if (LoadDetailObjectsNew(details, summary->GetWYID(), nullptr) != 0) return false;
            // A row whose tax cannot be computed is shown as its formula
            // left it (the formula logged why); the load goes on.
            static_cast<void>(BuildMonthRowsNew(wage.get(), bonus.get(), details.get(), summary));
            return true;
          }))
        return -1;
    }
    FinishSummaryLoad(condition, summaries, wage, bonus, details);
    return 0;
  });
}

int32_t TJWRYNDSBTaxManager::LoadDetailRows(const std::string& method, const std::string& sql,
                                            Ref<IJWRYNDSBTaxDetailItems>& details, IProgressView* progress) {
  if (details) details->Clear();
  else details = MakeRef<TJWRYNDSBTaxDetailItems>();
  LoaderRows rows(sql, progress);
  if (!rows.Open()) {
    StatementFailed(method, rows.FailedSQL(), rows.ErrorText());
    return -1;
  }
  rows.StartSteps();
  ProgressEnd end(progress);
  IDBQuery& query = rows.Query();
  QueryColumns columns(query, TJWRYNDSBTaxDetailItem::ClassProps());
  for (int32_t i = 1; !query.Eof(); ++i, query.Next()) {
    rows.Step(i);
    Ref<IJWRYNDSBTaxDetailItem> row = MakeDetail();
    if (!GetItemByDBQueryDetail(row.get(), columns)) return -1;
    details->AddItem(row.get());
  }
  if (rows.ReadThrough()) return 0;
  StatementFailed(method, rows.FailedSQL(), rows.ErrorText());
  return -1;
}

int32_t TJWRYNDSBTaxManager::LoadDetailObjects(Ref<IJWRYNDSBTaxDetailItems>& details,
                                               IJWRYNDSBQueryCondition* condition, IProgressView* progress) {
  const std::string method = "TJWRYNDSBTaxManager.LoadDetailObjects";
  return RunOperation(lastError_.get(), method, -1, [&]() -> int32_t {
    std::string from, to;
    GetPeriodRange(condition, from, to);
    // Every detail month of the tax years that the declaration months cover.
    const std::string sql = FormatSQL(
        "SELECT * FROM JWRYNDSBMXB WHERE KJYWRID = %d AND ((MXSDYF >= %q) AND (MXSDYF <= %q))",
        {Agent()->KJYWRID(), Month(YearOfMonth(from) - 1, 1).Text(), Month(YearOfMonth(to), 12).Text()});
    return LoadDetailRows(method, sql, details, progress);
  });
}

int32_t TJWRYNDSBTaxManager::LoadDetailObjectsNew(Ref<IJWRYNDSBTaxDetailItems>& details, const std::string& hzid,
                                                  IProgressView* progress) {
  const std::string method = "TJWRYNDSBTaxManager.LoadDetailObjectsNew";
  return RunOperation(lastError_.get(), method, -1, [&]() -> int32_t {
    const std::string sql =
        FormatSQL("SELECT * FROM JWRYNDSBMXB WHERE KJYWRID = %d AND HZID = %q ", {Agent()->KJYWRID(), hzid});
    return LoadDetailRows(method, sql, details, progress);
  });
}

int32_t TJWRYNDSBTaxManager::LoadNoRecordNsrItems(Ref<INsrItems>& taxpayers, const std::string& sdyf,
                                                  IProgressView* /*progress*/) {
  const std::string method = "TJWRYNDSBTaxManager.LoadNoRecordNsrItems";
  return RunOperation(lastError_.get(), method, -1, [&]() -> int32_t {
    ITaxNsrManager* reg = TaxNsrManager();
    if (!reg) throw Error("创建纳税人管理服务接口失败！");
    if (!taxpayers) taxpayers = reg->NewList();
    Ref<INsrItems> all = reg->AllTaxpayers();
    const int32_t kjywrid = Agent()->KJYWRID();
    const std::string annual = BBLBDict()->AnnualCode();
    const int32_t year = YearOfMonth(sdyf) - 1;
    const std::string first = Format("%04d-01-01", year);
    const std::string last = Format("%04d-12-31", year);
    for (int32_t i = 0; i < all->GetCount(); ++i) {
      Ref<INsrItem> taxpayer = all->GetNsrItem(i);
      if (!taxpayer || taxpayer->StatusNo() != 0 || !taxpayer->ForeignFlag() || !taxpayer->SecondFilingFlag())
        continue;
      const std::string sql = FormatSQL(
          "SELECT 1 FROM JWRYNDSBHZB WHERE KJYWRID = %d AND  BBLB = %q AND QSRQ = %q AND ZZRQ = %q AND NSRID = %q ",
          {kjywrid, annual, first, last, taxpayer->NSRID()});
      std::string error;
      Ref<IDBQuery> query = OpenQuery(sql, error);
      if (!query) {
        StatementFailed(method, sql, error);
        return -1;
      }
      if (query->IsEmpty()) taxpayers->AddNsrItem(taxpayer.get());
    }
    return 0;
  });
}

}  // namespace kq
