#include "src/taxmgr/generation.h"

#include <cstdlib>
#include <optional>

#include "kq/base/format.h"
#include "kq/base/format_sql.h"
#include "kq/base/month.h"
#include "src/frame/log.h"
#include "src/frame/operation.h"
#include "src/frame/progress.h"
#include "src/frame/services.h"
#include "src/frame/sql_exec.h"
#include "src/records/tax_keys.h"
#include "src/records/tax_summary_items.h"
#include "src/taxmgr/month_rows.h"
#include "src/taxmgr/prior_data.h"
#include "src/taxmgr/save_batches.h"
#include "src/taxmgr/settlement_reads.h"
#include "src/taxmgr/settlement_records.h"

namespace kq {

namespace {

constexpr const char* kPreparingText = "正在准备生成数据[%d/%d]，请稍等";

// Whether the month text lies in the year given by its text "yyyy".
bool InYear(const std::string& month, const std::string& year) {
  const std::optional<Month> m = Month::ParsePrefix(month);
  return m && m->YearText() == year;
}

// What every summary of one generation shares: the agent, the annual
// category, the current tax month and the year before it as the period.
struct AnnualSummaryParts {
  AnnualSummaryParts()
      : kjywrid(Agent()->KJYWRID()), bblb(BBLBDict()->AnnualCode()), month(Period()->CurrentTaxMonth()) {
    const int32_t year = YearOfMonth(month) - 1;
    qsrq = EncodeDate(year, 1, 1);
    zzrq = EncodeDate(year, 12, 31);
  }
  int32_t kjywrid;
  std::string bblb;
  std::string month;
  DateTime qsrq;
  DateTime zzrq;
};

// A new summary of the annual category for the taxpayer.
Ref<IJWRYNDSBTaxSummaryItem> NewAnnualSummary(const AnnualSummaryParts& parts, INsrItem* taxpayer) {
  Ref<IJWRYNDSBTaxSummaryItem> summary = NewSummaryRecord();
  summary->SetKJYWRID(parts.kjywrid);
  summary->SetTaxpayer(taxpayer);
  summary->SetBBLB(parts.bblb);
  summary->SetWYID(BaseFuncs()->NewUniqueId());
  summary->SetSDYF(parts.month);
  summary->SetQSRQ(parts.qsrq);
  summary->SetZZRQ(parts.zzrq);
  return summary;
}

}  // namespace

Status Generation::Run(INsrItems* taxpayers, Ref<IJWRYNDSBTaxSummaryItems>& summaries, IProgressView* progress,
                       CurrentData& current, std::string* report) {
  report->clear();
  Ref<IProgressView> view = ProgressOrDefault(progress);
  if (summaries && summaries.get() != current.Summaries().get()) summaries->Clear();
  else summaries = MakeRef<TJWRYNDSBTaxSummaryItems>();
  KQ_RETURN_IF_ERROR(ReadPriorData(current));
  if (newer_) current.ReplacePrior(wage_, bonus_, details_);
  KQ_RETURN_IF_ERROR(Build(taxpayers, summaries.get(), view.get()));
  if (summaries->GetCount() > 0) {
    KQ_RETURN_IF_ERROR(SaveBatches(current).Summaries(summaries.get(), kSaveInsert, view.get(), refusals_, report));
    current.ReplaceSummaries(Kept(summaries));
  }
  ProcessMessages();
  return Status::Ok();
}

Status Generation::ReadPriorData(const CurrentData& current) {
  if (!newer_) {
    wage_ = current.PriorWage();
    bonus_ = current.PriorBonus();
    details_ = current.Details();
    if (wage_ && bonus_ && details_) return Status::Ok();
    return Status::Error(kErrCaught, "[" + method_ + "]没有加载当期数据，请先加载当期数据后再生成。");
  }
  // Summaries built without the prior data would be saved with no wages and
  // no tax: a failed read ends generation.
  const int32_t year = YearOfMonth(Period()->CurrentTaxMonth()) - 1;
  const std::string first = Month(year, 1).Text(), last = Month(year, 12).Text();
  KQ_RETURN_IF_ERROR(LoadPriorData(PriorKind::Wage, first, last, wage_, nullptr));
  KQ_RETURN_IF_ERROR(LoadPriorData(PriorKind::Bonus, first, last, bonus_, nullptr));
  return LoadDetailRows(SummaryDetailSQL(""), details_, nullptr);
}

Status Generation::Build(INsrItems* taxpayers, IJWRYNDSBTaxSummaryItems* summaries, IProgressView* view) {
  const int32_t n = taxpayers ? taxpayers->GetCount() : 0;
  const StepTexts texts(kPreparingText, n);
  view->BeginProgress(texts.Of(0), n, "进度");
  ProgressEnd end(view);
  std::optional<AnnualSummaryParts> parts;
  if (n > 0) parts.emplace();
  for (int32_t i = 0; i < n; ++i) {
    view->SetPosition(i);
    view->SetText(texts.Of(i + 1));
    ProcessMessages();
    Ref<IJWRYNDSBTaxSummaryItem> summary = NewAnnualSummary(*parts, taxpayers->GetNsrItem(i).get());
    if (newer_) {
      // A summary whose row tax cannot be computed is not stored as if it
      // were right: the save reports the formula's failure as its own.
      std::string failure = BuildMonthRowsNew(&NewDetailRecord, wage_.get(), bonus_.get(), details_.get(), summary.get());
      if (!failure.empty()) refusals_.emplace(summary.get(), std::move(failure));
    } else {
      KQ_RETURN_IF_ERROR(BuildMonthRows(&NewDetailRecord, wage_.get(), bonus_.get(), details_.get(), summary.get()));
    }
    summaries->Add(summary.get());
  }
  return Status::Ok();
}

Ref<IJWRYNDSBTaxSummaryItems> Generation::Kept(const Ref<IJWRYNDSBTaxSummaryItems>& summaries) const {
  if (refusals_.empty()) return summaries;
  Ref<IJWRYNDSBTaxSummaryItems> kept = MakeRef<TJWRYNDSBTaxSummaryItems>();
  for (int32_t i = 0; i < summaries->GetCount(); ++i) {
    Ref<IJWRYNDSBTaxSummaryItem> summary = summaries->GetSummary(i);
    if (!refusals_.count(summary.get())) kept->Add(summary.get());
  }
  return kept;
}

Status BuildTempSummary(INsrItems* taxpayers, INsrItem* taxpayer, const std::string& sdyf, const std::string& bblb,
                        const std::string& sbnd, Ref<IJWRYNDSBTaxSummaryItem>& summary) {
  if (!taxpayer) return Status::Error(kErrCaught, "[TJWRYNDSBTaxManager.GenerateTempItem]纳税人为空。");
  Ref<IBaseFuncs> funcs = BaseFuncs();
  summary = NewSummaryRecord();
  summary->SetKJYWRID(Agent()->KJYWRID());
  summary->SetTaxpayer(taxpayer);
  summary->SetSDYF(sdyf);
  summary->SetBBLB(bblb);
  summary->SetSBND(sbnd);

  // The months of the period: the whole year, or for the other category of
  // the declaration year up to the declaration month.
  std::string from = sbnd + "01";
  std::string to = sbnd + "12";
  if (bblb == BBLBDict()->OtherCode() && InYear(sdyf, sbnd)) to = sdyf;
  summary->SetQSRQ(funcs->MonthStart(from));
  summary->SetZZRQ(funcs->MonthEnd(to));

  const int32_t kjywrid = Agent()->KJYWRID();
  const std::string nsrid = taxpayer->NSRID();
  const std::string sql =
      FormatSQL("SELECT * FROM JWRYNDSBHZB WHERE KJYWRID = %d AND NSRID = %q AND  BBLB = %q AND SDYF = %q AND "
                "QSRQ = %q AND ZZRQ = %q",
                {kjywrid, nsrid, bblb, sdyf, SqlDate(summary->GetQSRQ()), SqlDate(summary->GetZZRQ())});
  std::string error;
  Ref<IDBQuery> stored = OpenQuery(sql, error);
  if (!stored) return StatementStatus(sql, error);
  if (!stored->IsEmpty()) KQ_RETURN_IF_ERROR(ReadSummaryRow(summary.get(), stored.get(), taxpayers));

  // The taxpayer's prior data of the declaration year.
  Ref<ITaxItems> wages, bonuses;
  KQ_RETURN_IF_ERROR(LoadPriorData(PriorKind::Wage, from, to, wages, nullptr, nsrid));
  KQ_RETURN_IF_ERROR(LoadPriorData(PriorKind::Bonus, from, to, bonuses, nullptr, nsrid));
  Ref<ITaxItems> wageList = summary->GetWageItems();
  wageList->Clear();
  for (int32_t i = 0; i < wages->GetCount(); ++i) {
    Ref<ITaxItem> item = wages->GetTaxItem(i);
    if (item && InYear(item->SDYF(), sbnd)) wageList->Add(item.get());
  }
  Ref<ITaxItem> bonus;
  for (int32_t i = 0; i < bonuses->GetCount() && !bonus; ++i) {
    Ref<ITaxItem> item = bonuses->GetTaxItem(i);
    if (item && InYear(item->SDYF(), sbnd)) bonus = item;
  }
  summary->SetBonusItem(bonus.get());

  if (summary->GetWYID().empty()) {
    // Nothing stored: rows from the prior data, marked as built here.
    summary->SetWYID(funcs->NewUniqueId());
    RowSources sources;
    sources.wages = wageList.get();
    sources.bonus = bonus.get();
    sources.allTemp = true;
    static_cast<void>(AssembleMonthRows(&NewDetailRecord, summary.get(), std::atoi(sbnd.c_str()), sources));
    return Status::Ok();
  }

  // Stored: its rows as the table holds them. A row that could not be
  // copied keeps the copy's own message.
  Ref<IJWRYNDSBTaxDetailItems> rows = summary->GetDetailItems();
  const Status loaded = LoadDetailRows(
      FormatSQL("SELECT * FROM JWRYNDSBMXB WHERE KJYWRID = %d AND HZID = %q", {kjywrid, summary->GetWYID()}), rows,
      nullptr);
  if (loaded.code() != kErrDatabase) return loaded;
  LogError("[TJWRYNDSBTaxManager.GenerateTempItem]" + loaded.text());
  return Status::Error(kErrBusiness, "未查询到对应的明细数据。");
}

}  // namespace kq
