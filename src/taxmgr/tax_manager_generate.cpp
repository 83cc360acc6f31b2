// Generation of a year's annual summaries for chosen taxpayers (saved at
// once), and one taxpayer's summary of a month, category and year, taken
// from the caches or built without saving.
#include <cstdlib>
#include <optional>
#include <unordered_map>

#include "kq/base/format.h"
#include "kq/base/format_sql.h"
#include "kq/base/month.h"
#include "kq/errors.h"
#include "src/frame/operation.h"
#include "src/frame/progress.h"
#include "src/frame/services.h"
#include "src/frame/sql_exec.h"
#include "src/records/tax_keys.h"
#include "src/records/tax_summary_items.h"
#include "src/taxmgr/month_rows.h"
#include "src/taxmgr/prior_data.h"
#include "src/taxmgr/tax_manager.h"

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
Ref<IJWRYNDSBTaxSummaryItem> NewAnnualSummary(TJWRYNDSBTaxManager& manager, const AnnualSummaryParts& parts,
                                              INsrItem* taxpayer) {
  Ref<IJWRYNDSBTaxSummaryItem> summary = manager.MakeSummary();
  summary->SetKJYWRID(parts.kjywrid);
  summary->SetTaxpayer(taxpayer);
  summary->SetBBLB(parts.bblb);
  summary->SetWYID(BaseFuncs()->NewUniqueId());
  summary->SetSDYF(parts.month);
  summary->SetQSRQ(parts.qsrq);
  summary->SetZZRQ(parts.zzrq);
  return summary;
}

// The generated summaries without those refused for their row tax: what the
// current summaries become, so that a summary never stored is not taken as
// stored by the next save.
Ref<IJWRYNDSBTaxSummaryItems> WithoutRefused(const Ref<IJWRYNDSBTaxSummaryItems>& summaries,
                                             const TaxRefusals& refused) {
  if (refused.empty()) return summaries;
  Ref<IJWRYNDSBTaxSummaryItems> kept = MakeRef<TJWRYNDSBTaxSummaryItems>();
  for (int32_t i = 0; i < summaries->GetCount(); ++i) {
    Ref<IJWRYNDSBTaxSummaryItem> summary = summaries->GetSummary(i);
    if (!refused.count(summary.get())) kept->Add(summary.get());
  }
  return kept;
}

}  // namespace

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
    if (newer) {
      // The prior data of the tax year, and no stored rows (new summaries
      // have none). Summaries built without the prior data would be saved
      // with no wages and no tax: a failed read ends generation.
      const int32_t year = YearOfMonth(Period()->CurrentTaxMonth()) - 1;
      const std::string first = Month(year, 1).Text(), last = Month(year, 12).Text();
      Ref<ITaxItems> wage, bonus;
      Ref<IJWRYNDSBTaxDetailItems> details;
      KQ_RETURN_IF_ERROR(LoadPriorData(PriorKind::Wage, first, last, wage, nullptr));
      KQ_RETURN_IF_ERROR(LoadPriorData(PriorKind::Bonus, first, last, bonus, nullptr));
      KQ_RETURN_IF_ERROR(LoadDetailRows(SummaryDetailSQL(""), details, nullptr));
      current_.ReplacePrior(wage, bonus, details);
    } else if (!current_.PriorWage() || !current_.PriorBonus() || !current_.Details()) {
      return Status::Error(kErrCaught, "[" + method + "]没有加载当期数据，请先加载当期数据后再生成。");
    }

    const int32_t n = taxpayers ? taxpayers->GetCount() : 0;
    // A summary whose row tax cannot be computed is not stored as if it
    // were right: the save reports the formula's failure as its own.
    TaxRefusals refusals;
    {
      const StepTexts texts(kPreparingText, n);
      view->BeginProgress(texts.Of(0), n, "进度");
      ProgressEnd end(view.get());
      std::optional<AnnualSummaryParts> parts;
      if (n > 0) parts.emplace();
      ITaxItems* wage = current_.PriorWage().get();
      ITaxItems* bonus = current_.PriorBonus().get();
      IJWRYNDSBTaxDetailItems* details = current_.Details().get();
      for (int32_t i = 0; i < n; ++i) {
        view->SetPosition(i);
        view->SetText(texts.Of(i + 1));
        ProcessMessages();
        Ref<IJWRYNDSBTaxSummaryItem> summary = NewAnnualSummary(*this, *parts, taxpayers->GetNsrItem(i).get());
        if (newer) {
          std::string failure = BuildMonthRowsNew(wage, bonus, details, summary.get());
          if (!failure.empty()) refusals.emplace(summary.get(), std::move(failure));
        } else {
          KQ_RETURN_IF_ERROR(BuildMonthRows(wage, bonus, details, summary.get()));
        }
        summaries->Add(summary.get());
      }
      if (summaries->GetCount() > 0) {
        std::string report;
        KQ_RETURN_IF_ERROR(SaveSummaryBatch(summaries.get(), kSaveInsert, view.get(), refusals, &report));
        lastError_->SetError(kErrReportFile, report);
        current_.ReplaceSummaries(WithoutRefused(summaries, refusals));
      }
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
      result = MakeSummary();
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
  if (RunStatusOperation(lastError_.get(), "TJWRYNDSBTaxManager.GenerateTempItem",
                         [&] { return BuildTempItem(taxpayer, sdyf, bblb, sbnd, summary); }) != 0)
    summary.reset();
  return summary;
}

Status TJWRYNDSBTaxManager::BuildTempItem(INsrItem* taxpayer, const std::string& sdyf, const std::string& bblb,
                                          const std::string& sbnd, Ref<IJWRYNDSBTaxSummaryItem>& summary) {
  if (!taxpayer) return Status::Error(kErrCaught, "[TJWRYNDSBTaxManager.GenerateTempItem]纳税人为空。");
  Ref<IBaseFuncs> funcs = BaseFuncs();
  summary = MakeSummary();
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
  if (!stored->IsEmpty()) KQ_RETURN_IF_ERROR(GetItemByDBQuery(summary.get(), stored.get()));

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
    static_cast<void>(AssembleMonthRows(*this, summary.get(), std::atoi(sbnd.c_str()), sources));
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
