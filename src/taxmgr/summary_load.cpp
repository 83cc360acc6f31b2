#include "src/taxmgr/summary_load.h"

#include <memory>
#include <string>

#include "kq/base/month.h"
#include "kq/base/query_columns.h"
#include "src/frame/log.h"
#include "src/frame/progress.h"
#include "src/frame/sql_exec.h"
#include "src/records/tax_summary_item.h"
#include "src/taxmgr/condition_sql.h"
#include "src/taxmgr/month_rows.h"
#include "src/taxmgr/prior_data.h"
#include "src/taxmgr/settlement_reads.h"
#include "src/taxmgr/settlement_records.h"
#include "src/taxmgr/summary_order.h"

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

Status SummaryLoad::ReadSummaries(LoaderRows& rows, IJWRYNDSBTaxSummaryItems* summaries, const Assemble& assemble) {
  IDBQuery& query = rows.Query();
  rows.StartSteps();
  QueryColumns columns(query, TJWRYNDSBTaxSummaryItem::ClassProps());
  for (int32_t i = 1; !query.Eof(); ++i, query.Next()) {
    rows.Step(i);
    Ref<IJWRYNDSBTaxSummaryItem> summary = NewSummaryRecord();
    KQ_RETURN_IF_ERROR(ReadSummaryRow(summary.get(), columns, taxpayers_));
    KQ_RETURN_IF_ERROR(assemble(summary.get()));
    declared_.ApplyTo(summary.get());
    summaries->Add(summary.get());
  }
  if (rows.ReadThrough()) return Status::Ok();
  return StatementStatus(rows.FailedSQL(), rows.ErrorText());
}

Status SummaryLoad::InBulk(IJWRYNDSBQueryCondition* condition, Ref<IJWRYNDSBTaxSummaryItems>& summaries) {
  Ref<IProgressView> view = ProgressOrDefault(progress_);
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
    KQ_RETURN_IF_ERROR(LoadDetailRows(PeriodDetailSQL(from, to), details, progress_));
  }
  {
    PhaseRange phase(view.get(), 60, 80);
    KQ_RETURN_IF_ERROR(declared_.Reload());
  }

  std::unique_ptr<LoaderRows> rows;
  KQ_RETURN_IF_ERROR(OpenSummaryQuery(ConditionToSQL(condition), summaries, progress_, rows));
  {
    PhaseRange phase(view.get(), 80, 100);
    KQ_RETURN_IF_ERROR(ReadSummaries(*rows, summaries.get(), [&](IJWRYNDSBTaxSummaryItem* summary) {
      // A summary of no known category is shown without rows (logged).
      if (const Status built = BuildMonthRows(&NewDetailRecord, wage.get(), bonus.get(), details.get(), summary);
          !built.ok())
        LogError(built.text());
      return Status::Ok();
    }));
  }
  SortSummaries(summaries.get());
  if (IsDefaultCondition(condition)) current_.Replace(wage, bonus, details, summaries);
  return Status::Ok();
}

Status SummaryLoad::PerSummary(IJWRYNDSBQueryCondition* condition, Ref<IJWRYNDSBTaxSummaryItems>& summaries) {
  Ref<IProgressView> view = ProgressOrDefault(progress_);
  view->BeginProgress(kLoadingText, 100, "进度");
  ProgressEnd end(view.get());
  {
    PhaseRange phase(view.get(), 0, 20);
    KQ_RETURN_IF_ERROR(declared_.Reload());
  }

  std::unique_ptr<LoaderRows> rows;
  KQ_RETURN_IF_ERROR(OpenSummaryQuery(ConditionToSQL(condition), summaries, progress_, rows));
  {
    PhaseRange phase(view.get(), 20, 100);
    // Each summary reads exactly its own period and its own rows.
    KQ_RETURN_IF_ERROR(ReadSummaries(*rows, summaries.get(), [&](IJWRYNDSBTaxSummaryItem* summary) -> Status {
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
      // A row whose tax cannot be computed is shown as its formula left it
      // (the formula logged why); the load goes on.
      static_cast<void>(BuildMonthRowsNew(&NewDetailRecord, wage.get(), bonus.get(), details.get(), summary));
      return Status::Ok();
    }));
  }
  SortSummaries(summaries.get());
  // Each summary read only its own taxpayer's prior data: no prior data of
  // every taxpayer stays cached beside these summaries.
  if (IsDefaultCondition(condition)) current_.Replace({}, {}, {}, summaries);
  return Status::Ok();
}

}  // namespace kq
