// Generation of a year's annual summaries for chosen taxpayers (saved at
// once), and one taxpayer's summary of a month, category and year, taken
// from the caches or built without saving.
#include "kq/base/format.h"
#include "kq/base/format_sql.h"
#include "kq/base/month.h"
#include "kq/errors.h"
#include "src/frame/operation.h"
#include "src/frame/progress.h"
#include "src/frame/services.h"
#include "src/frame/sql_exec.h"
#include "src/records/tax_keys.h"
#include "src/taxmgr/month_rows.h"
#include "src/taxmgr/tax_manager.h"

namespace kq {

namespace {

constexpr const char* kPreparingText = "正在准备生成数据[%d/%d]，请稍等";

// The items of one report for the taxpayer and months first..last.
Ref<ITaxItems> LoadTaxpayerItems(IReportService* report, const std::string& sdxm, const std::string& nsrid,
                                 const std::string& first, const std::string& last) {
  Ref<ITaxQueryCondition> condition = report->NewCondition(0);
  condition->SetSDXM(sdxm);
  condition->SetNSRID(nsrid);
  condition->SetFirstMonth(first);
  condition->SetLastMonth(last);
  Ref<ITaxItems> items;
  if (!report->LoadItems(items, true, 1, condition.get(), nullptr, 0) || !items)
    throw DatabaseError("加载" + sdxm + "数据失败");
  return items;
}

// Whether the month text lies in the year given by its text "yyyy".
bool InYear(const std::string& month, const std::string& year) {
  const std::optional<Month> m = Month::ParsePrefix(month);
  return m && m->YearText() == year;
}

}  // namespace

Ref<IJWRYNDSBTaxSummaryItem> TJWRYNDSBTaxManager::NewAnnualSummary(INsrItem* taxpayer) {
  const std::string month = Period()->CurrentTaxMonth();
  const int32_t year = YearOfMonth(month) - 1;
  Ref<IJWRYNDSBTaxSummaryItem> summary = NewSummaryItem();
  summary->SetKJYWRID(Agent()->KJYWRID());
  summary->SetTaxpayer(taxpayer);
  summary->SetBBLB(BBLBDict()->AnnualCode());
  summary->SetWYID(BaseFuncs()->NewUniqueId());
  summary->SetSDYF(month);
  summary->SetQSRQ(EncodeDate(year, 1, 1));
  summary->SetZZRQ(EncodeDate(year, 12, 31));
  return summary;
}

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
    if (summaries && summaries.get() != currentSummaries_.get()) summaries->Clear();
    else summaries = NewSummaryItems();
    if (newer) {
      // The prior data of the tax year, and no stored rows (new summaries
      // have none).
      const int32_t year = YearOfMonth(Period()->CurrentTaxMonth()) - 1;
      priorWage_.reset();
      priorBonus_.reset();
      currentDetails_.reset();
      InitPreWJZJNew(priorWage_, Month(year, 1).Text(), Month(year, 12).Text(), nullptr);
      LoadPreQNJJNew(priorBonus_, Month(year, 1).Text(), Month(year, 12).Text(), nullptr);
      LoadDetailObjectsNew(currentDetails_, "", nullptr);
    } else if (!priorWage_ || !priorBonus_ || !currentDetails_) {
      throw Error("没有加载当期数据，请先加载当期数据后再生成。");
    }

    const int32_t n = taxpayers ? taxpayers->GetCount() : 0;
    {
      view->BeginProgress(Format(kPreparingText, 0, n), n, "进度");
      ProgressEnd end(view.get());
      for (int32_t i = 0; i < n; ++i) {
        view->SetPosition(i);
        view->SetText(Format(kPreparingText, i + 1, n));
        ProcessMessages();
        Ref<IJWRYNDSBTaxSummaryItem> summary = NewAnnualSummary(taxpayers->GetNsrItem(i).get());
        if (newer) BuildMonthRowsNew(priorWage_.get(), priorBonus_.get(), currentDetails_.get(), summary.get());
        else BuildMonthRows(priorWage_.get(), priorBonus_.get(), currentDetails_.get(), summary.get());
        summaries->Add(summary.get());
      }
      if (summaries->GetCount() > 0) {
        if (SaveSummaryItems(summaries.get(), kSaveInsert, view.get()) != 0) return -1;
        currentSummaries_ = summaries;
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
    if (!currentSummaries_) throw Error("没有加载当期数据，请先加载当期数据。");
    Ref<IJWRYNDSBTaxSummaryItems> same = currentSummaries_->SelectByNSRID(taxpayer->NSRID());
    for (int32_t i = 0; i < same->GetCount(); ++i) {
      Ref<IJWRYNDSBTaxSummaryItem> cached = same->GetSummary(i);
      if (cached && cached->GetSDYF() == sdyf && cached->GetBBLB() == bblb && cached->GetSBND() == sbnd) {
        // A copy: the caller never holds the cached summary itself.
        result = NewSummaryItem();
        result->AssignFrom(cached.get());
        break;
      }
    }
    if (!result) result = GenerateTempItem(taxpayer, sdyf, bblb, sbnd);
    if (result) ApplyDeclaredFlag(result.get());
  });
  return result;
}

Ref<IJWRYNDSBTaxSummaryItem> TJWRYNDSBTaxManager::GenerateTempItem(INsrItem* taxpayer, const std::string& sdyf,
                                                                   const std::string& bblb,
                                                                   const std::string& sbnd) {
  Ref<IJWRYNDSBTaxSummaryItem> summary;
  RunProcedure(lastError_.get(), "TJWRYNDSBTaxManager.GenerateTempItem", [&] {
    if (!taxpayer) throw Error("纳税人为空。");
    Ref<IBaseFuncs> funcs = BaseFuncs();
    summary = NewSummaryItem();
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
    std::string error;
    Ref<IDBQuery> stored = OpenQuery(
        FormatSQL("SELECT * FROM JWRYNDSBHZB WHERE KJYWRID = %d AND NSRID = %q AND  BBLB = %q AND SDYF = %q AND "
                  "QSRQ = %q AND ZZRQ = %q",
                  {kjywrid, nsrid, bblb, sdyf, SqlDate(summary->GetQSRQ()), SqlDate(summary->GetZZRQ())}),
        error);
    if (!stored) return;
    if (!stored->IsEmpty()) GetItemByDBQuery(summary.get(), stored.get());

    // The taxpayer's prior data of the declaration year.
    Ref<ISDXMCodeDict> items = SDXMDict();
    const std::string wageCode = items->WageCode();
    const std::string bonusCode = items->BonusCode();
    IReportManager* reports = ReportManager();
    Ref<ITaxItems> wages = LoadTaxpayerItems(reports->WageReport().get(), wageCode, nsrid, from, to);
    Ref<ITaxItems> wageList = summary->GetWageItems();
    wageList->Clear();
    for (int32_t i = 0; i < wages->GetCount(); ++i) {
      Ref<ITaxItem> item = wages->GetTaxItem(i);
      if (item && InYear(item->SDYF(), sbnd)) wageList->Add(item.get());
    }
    Ref<ITaxItems> bonuses = LoadTaxpayerItems(reports->BonusReport().get(), bonusCode, nsrid, from, to);
    Ref<ITaxItem> bonus;
    for (int32_t i = 0; i < bonuses->GetCount() && !bonus; ++i) {
      Ref<ITaxItem> item = bonuses->GetTaxItem(i);
      if (item && InYear(item->SDYF(), sbnd)) bonus = item;
    }
    summary->SetBonusItem(bonus.get());

    Ref<IJWRYNDSBTaxDetailItems> rows = summary->GetDetailItems();
    if (summary->GetWYID().empty()) {
      // Nothing stored: rows from the prior data, marked as built here.
      summary->SetWYID(funcs->NewUniqueId());
      for (int32_t i = 0; i < 12; ++i) {
        const std::string month = sbnd + Format("%02d", i + 1);
        const int32_t at = wageList->IndexOfKey(PriorMonthKey(nsrid, wageCode, month));
        Ref<ITaxItem> wage = at >= 0 ? wageList->GetTaxItem(at) : Ref<ITaxItem>();
        Ref<IJWRYNDSBTaxDetailItem> row = NewSummaryRow(*this, summary.get(), wage.get(), month, wageCode);
        row->SetXHBS(i);
        row->SetIsExistGZXJ(static_cast<bool>(wage));
        row->SetIsTemp(true);
        rows->AddItem(row.get());
      }
      Ref<IJWRYNDSBTaxDetailItem> row =
          NewSummaryRow(*this, summary.get(), bonus.get(), Month::OfDate(summary->GetZZRQ()).Text(), bonusCode);
      row->SetIsExistGZXJ(static_cast<bool>(bonus));
      row->SetIsTemp(true);
      row->SetXHBS(12);
      rows->AddItem(row.get());
      return;
    }

    // Stored: its rows as the table holds them.
    Ref<IDBQuery> query =
        OpenQuery(FormatSQL("SELECT * FROM JWRYNDSBMXB WHERE KJYWRID = %d AND HZID = %q", {kjywrid, summary->GetWYID()}),
                  error);
    if (!query) {
      lastError_->SetError(kErrBusiness, "未查询到对应的明细数据。");
      summary.reset();
      return;
    }
    for (; !query->Eof(); query->Next()) {
      Ref<IJWRYNDSBTaxDetailItem> row = NewDetailItem();
      GetItemByDBQueryDetail(row.get(), query.get());
      rows->AddItem(row.get());
    }
  });
  return summary;
}

}  // namespace kq
