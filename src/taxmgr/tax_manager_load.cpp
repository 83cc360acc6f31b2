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
#include "src/taxmgr/condition_sql.h"
#include "src/taxmgr/loader_rows.h"
#include "src/taxmgr/month_rows.h"
#include "src/taxmgr/prior_data.h"
#include "src/taxmgr/settlement_reads.h"
#include "src/taxmgr/settlement_records.h"
#include "src/taxmgr/summary_order.h"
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

}  // namespace

bool TJWRYNDSBTaxManager::FinishSummaryLoad(IJWRYNDSBQueryCondition* condition,
                                            const Ref<IJWRYNDSBTaxSummaryItems>& summaries) {
  SortSummaries(summaries.get());
  return IsDefaultCondition(condition);
}

Status TJWRYNDSBTaxManager::LoadSummaryRows(LoaderRows& rows, IJWRYNDSBTaxSummaryItems* summaries,
                                            const std::function<Status(IJWRYNDSBTaxSummaryItem*)>& assemble) {
  IDBQuery& query = rows.Query();
  rows.StartSteps();
  QueryColumns columns(query, TJWRYNDSBTaxSummaryItem::ClassProps());
  for (int32_t i = 1; !query.Eof(); ++i, query.Next()) {
    rows.Step(i);
    Ref<IJWRYNDSBTaxSummaryItem> summary = NewSummaryRecord();
    KQ_RETURN_IF_ERROR(ReadSummaryRow(summary.get(), columns, taxpayers_.get()));
    KQ_RETURN_IF_ERROR(assemble(summary.get()));
    ApplyDeclaredFlag(summary.get());
    summaries->Add(summary.get());
  }
  if (rows.ReadThrough()) return Status::Ok();
  return StatementStatus(rows.FailedSQL(), rows.ErrorText());
}

int32_t TJWRYNDSBTaxManager::LoadSummaryObjects(Ref<IJWRYNDSBTaxSummaryItems>& summaries,
                                                IJWRYNDSBQueryCondition* condition, IProgressView* progress) {
  return RunStatusOperation(lastError_.get(), "TJWRYNDSBTaxManager.LoadSummaryObjects", [&]() -> Status {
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
      KQ_RETURN_IF_ERROR(LoadPriorData(PriorKind::Wage, JanuaryBefore(from), to, wage, view.get()));
    }
    {
      PhaseRange phase(view.get(), 20, 40);
      KQ_RETURN_IF_ERROR(LoadPriorData(PriorKind::Bonus, JanuaryBefore(from), to, bonus, view.get()));
    }
    {
      PhaseRange phase(view.get(), 40, 60);
      KQ_RETURN_IF_ERROR(LoadDetailRows(PeriodDetailSQL(from, to), details, progress));
    }
    {
      PhaseRange phase(view.get(), 60, 80);
      KQ_RETURN_IF_ERROR(ReloadDeclareInfos());
    }

    std::unique_ptr<LoaderRows> rows;
    KQ_RETURN_IF_ERROR(OpenSummaryQuery(ConditionToSQL(condition), summaries, progress, rows));
    {
      PhaseRange phase(view.get(), 80, 100);
      KQ_RETURN_IF_ERROR(LoadSummaryRows(*rows, summaries.get(), [&](IJWRYNDSBTaxSummaryItem* summary) {
        // A summary of no known category is shown without rows (logged).
        if (const Status built = BuildMonthRows(&NewDetailRecord, wage.get(), bonus.get(), details.get(), summary); !built.ok())
          LogError(built.text());
        return Status::Ok();
      }));
    }
    if (FinishSummaryLoad(condition, summaries)) current_.Replace(wage, bonus, details, summaries);
    return Status::Ok();
  });
}

int32_t TJWRYNDSBTaxManager::LoadSummaryObjectsNew(Ref<IJWRYNDSBTaxSummaryItems>& summaries,
                                                   IJWRYNDSBQueryCondition* condition, IProgressView* progress) {
  return RunStatusOperation(lastError_.get(), "TJWRYNDSBTaxManager.LoadSummaryObjectsNew", [&]() -> Status {
    Ref<IProgressView> view = ProgressOrDefault(progress);
    view->BeginProgress(kLoadingText, 100, "进度");
    ProgressEnd end(view.get());
    {
      PhaseRange phase(view.get(), 0, 20);
      KQ_RETURN_IF_ERROR(ReloadDeclareInfos());
    }

    std::unique_ptr<LoaderRows> rows;
    KQ_RETURN_IF_ERROR(OpenSummaryQuery(ConditionToSQL(condition), summaries, progress, rows));
    {
      PhaseRange phase(view.get(), 20, 100);
      // Each summary reads exactly its own period and its own rows.
      KQ_RETURN_IF_ERROR(LoadSummaryRows(*rows, summaries.get(), [&](IJWRYNDSBTaxSummaryItem* summary) -> Status {
        const std::string first = Month::OfDate(summary->GetQSRQ()).Text();
        const std::string last = Month::OfDate(summary->GetZZRQ()).Text();
        Ref<ITaxItems> wage, bonus;
        Ref<IJWRYNDSBTaxDetailItems> details;
        // The summary's own taxpayer: three keyed reads per summary.
        if (Ref<INsrItem> taxpayer = summary->GetTaxpayer()) {
          KQ_RETURN_IF_ERROR(LoadPriorData(PriorKind::Wage, first, last, wage, nullptr, taxpayer->NSRID()));
          KQ_RETURN_IF_ERROR(LoadPriorData(PriorKind::Bonus, first, last, bonus, nullptr, taxpayer->NSRID()));
        }
        KQ_RETURN_IF_ERROR(LoadDetailRows(SummaryDetailSQL(summary->GetWYID()), details, nullptr));
        // A row whose tax cannot be computed is shown as its formula
        // left it (the formula logged why); the load goes on.
        static_cast<void>(BuildMonthRowsNew(&NewDetailRecord, wage.get(), bonus.get(), details.get(), summary));
        return Status::Ok();
      }));
    }
    // Each summary read only its own taxpayer's prior data: no prior data of
    // every taxpayer stays cached beside these summaries.
    if (FinishSummaryLoad(condition, summaries)) current_.Replace({}, {}, {}, summaries);
    return Status::Ok();
  });
}

int32_t TJWRYNDSBTaxManager::LoadDetailObjects(Ref<IJWRYNDSBTaxDetailItems>& details,
                                               IJWRYNDSBQueryCondition* condition, IProgressView* progress) {
  return RunStatusOperation(lastError_.get(), "TJWRYNDSBTaxManager.LoadDetailObjects", [&] {
    std::string from, to;
    GetPeriodRange(condition, from, to);
    return LoadDetailRows(PeriodDetailSQL(from, to), details, progress);
  });
}

int32_t TJWRYNDSBTaxManager::LoadDetailObjectsNew(Ref<IJWRYNDSBTaxDetailItems>& details, const std::string& hzid,
                                                  IProgressView* progress) {
  return RunStatusOperation(lastError_.get(), "TJWRYNDSBTaxManager.LoadDetailObjectsNew",
                            [&] { return LoadDetailRows(SummaryDetailSQL(hzid), details, progress); });
}

int32_t TJWRYNDSBTaxManager::LoadNoRecordNsrItems(Ref<INsrItems>& taxpayers, const std::string& sdyf,
                                                  IProgressView* /*progress*/) {
  return RunStatusOperation(lastError_.get(), "TJWRYNDSBTaxManager.LoadNoRecordNsrItems", [&]() -> Status {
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
      if (!query) return StatementStatus(sql, error);
      if (query->IsEmpty()) taxpayers->AddNsrItem(taxpayer.get());
    }
    return Status::Ok();
  });
}

}  // namespace kq
