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
#include "src/taxmgr/prior_data.h"
#include "src/records/tax_keys.h"
#include "src/records/tax_summary_items.h"
#include "src/taxmgr/month_rows.h"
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
Ref<IJWRYNDSBTaxSummaryItems> WithoutRefused(
    const Ref<IJWRYNDSBTaxSummaryItems>& summaries,
    const std::unordered_map<const IJWRYNDSBTaxSummaryItem*, std::string>& refused) {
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
  return RunOperation(lastError_.get(), method, -1, [&]() -> int32_t {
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
      Ref<ITaxItems> wage, bonus;
      Ref<IJWRYNDSBTaxDetailItems> details;
      if (!InitPreWJZJNew(wage, Month(year, 1).Text(), Month(year, 12).Text(), nullptr) ||
          !LoadPreQNJJNew(bonus, Month(year, 1).Text(), Month(year, 12).Text(), nullptr) ||
          LoadDetailObjectsNew(details, "", nullptr) != 0)
        return -1;
      current_.ReplacePrior(wage, bonus, details);
    } else if (!current_.PriorWage() || !current_.PriorBonus() || !current_.Details()) {
      throw Error("没有加载当期数据，请先加载当期数据后再生成。");
    }

    const int32_t n = taxpayers ? taxpayers->GetCount() : 0;
    // A summary whose row tax cannot be computed is not stored as if it
    // were right: its save reports the formula's failure as its own.
    taxRefusals_.clear();
    struct ClearRefusals {
      std::unordered_map<const IJWRYNDSBTaxSummaryItem*, std::string>& refusals;
      ~ClearRefusals() { refusals.clear(); }
    } clearRefusals{taxRefusals_};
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
          if (!failure.empty()) taxRefusals_.emplace(summary.get(), std::move(failure));
        } else {
          BuildMonthRows(wage, bonus, details, summary.get());
        }
        summaries->Add(summary.get());
      }
      if (summaries->GetCount() > 0) {
        if (SaveSummaryItems(summaries.get(), kSaveInsert, view.get()) != 0) return -1;
        current_.ReplaceSummaries(WithoutRefused(summaries, taxRefusals_));
      }
    }
    ProcessMessages();
    return 0;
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
  const std::string method = "TJWRYNDSBTaxManager.GenerateTempItem";
  Ref<IJWRYNDSBTaxSummaryItem> summary;
  RunProcedure(lastError_.get(), method, [&] {
    if (!taxpayer) throw Error("纳税人为空。");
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

    // A summary that could not be read whole is no answer: null, with the
    // reason in LastError.
    const int32_t kjywrid = Agent()->KJYWRID();
    const std::string nsrid = taxpayer->NSRID();
    const std::string sql =
        FormatSQL("SELECT * FROM JWRYNDSBHZB WHERE KJYWRID = %d AND NSRID = %q AND  BBLB = %q AND SDYF = %q AND "
                  "QSRQ = %q AND ZZRQ = %q",
                  {kjywrid, nsrid, bblb, sdyf, SqlDate(summary->GetQSRQ()), SqlDate(summary->GetZZRQ())});
    std::string error;
    Ref<IDBQuery> stored = OpenQuery(sql, error);
    if (!stored) {
      StatementFailed(method, sql, error);
      summary.reset();
      return;
    }
    if (!stored->IsEmpty() && !GetItemByDBQuery(summary.get(), stored.get())) {
      summary.reset();
      return;
    }

    // The taxpayer's prior data of the declaration year.
    Ref<ISDXMCodeDict> items = SDXMDict();
    IReportManager* reports = ReportManager();
    Ref<ITaxItems> wages, bonuses;
    if (!ReadReportItems(reports->WageReport().get(), items->WageCode(), from, to, wages, nullptr, nsrid) ||
        !ReadReportItems(reports->BonusReport().get(), items->BonusCode(), from, to, bonuses, nullptr, nsrid)) {
      ReportCaught(lastError_.get(), method, DatabaseError("加载往期工资薪金或全年一次性奖金数据失败"));
      summary.reset();
      return;
    }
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
      return;
    }

    // Stored: its rows as the table holds them.
    Ref<IJWRYNDSBTaxDetailItems> rows = summary->GetDetailItems();
    if (LoadDetailRows(method, FormatSQL("SELECT * FROM JWRYNDSBMXB WHERE KJYWRID = %d AND HZID = %q",
                                         {kjywrid, summary->GetWYID()}),
                       rows, nullptr) != 0) {
      // A row that could not be copied keeps the copy's own message.
      if (lastError_->GetErrorCode() == kErrDatabase) lastError_->SetError(kErrBusiness, "未查询到对应的明细数据。");
      summary.reset();
    }
  });
  return summary;
}

}  // namespace kq
