/*
 * Carries a print from the input check to the host's report service. The two public functions turn
 * away empty input, then give RunPrint one callback that builds the data set and one that fills
 * the parameters. RunPrint runs them in that order, each as a guarded step, and calls the service
 * only when both have succeeded.
 */
#include "src/taxmgr/print_jobs.h"

#include <ctime>
#include <functional>

#include "kq/base/format.h"
#include "kq/errors.h"
#include "kq/host/print_data_set.h"
#include "platform/application.h"
#include "src/frame/operation.h"
#include "src/frame/progress.h"
#include "src/frame/services.h"
#include "src/taxmgr/print_data_sets.h"

namespace kq {

const PrintKind kSummaryList = {"HZ", "rpt_JWRYNDSBHZDY", "外籍人年度申报(清算)管理列表"};
const PrintKind kDaysInChina = {"JNGZ", "rpt_JWRYNDSBJNGZ", "境内工作期间申报表"};
const PrintKind kWageIncome = {"GZXJ", "rpt_JWRYNDSBGZXJ", "工资薪金所得确认书"};
const PrintKind kTaxExempt = {"MSSD", "rpt_JWRYNDSBMSSD", "免税所得确认书"};
const PrintKind kSettlementForm = {"GRSD", "rpt_JWRYNDSBGRSD", "个人所得税清算申报表"};

namespace {

constexpr int32_t kErrNoDataSet = 2002020;
constexpr int32_t kErrReportRefused = 2002024;

constexpr const char* kClassName = "TJWRYNDSBTaxManager";

// "DoSetPrintParams_" with kWageIncome gives "TJWRYNDSBTaxManager.DoSetPrintParams_GZXJ".
std::string Step(const char* step, const PrintKind& kind) {
  return std::string(kClassName) + "." + step + kind.kind;
}

std::string Today() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  // tm_year counts from 1900 and tm_mon from 0, so 124 and 0 print as 2024-01.
  return Format("%04d-%02d-%02d", local.tm_year + 1900, local.tm_mon + 1, local.tm_mday);
}

// The arrival date "YYYYMMDD"; empty when not known.
std::string ArrivalText(INsrItem* taxpayer) {
  // An LHSJ of 0 stands for an unknown date and must not reach DateText.
  if (!taxpayer || taxpayer->LHSJ() == 0) return "";
  std::string text = BaseFuncs()->DateText(taxpayer->LHSJ());
  // 2023-05-07 becomes 20230507.
  std::erase(text, '-');
  return text;
}

void SetPersonParams(INameValueList* params, const PrintKind& kind, IJWRYNDSBTaxSummaryItem* s) {
  // May be null: the taxpayer's parameters are then set to empty text, so the layout still gets
  // every name.
  Ref<INsrItem> p = s->GetTaxpayer();
  params->SetValue("ReportTitle", kind.title);
  params->SetValue("bblb", BBLBDict()->CodeToName(s->GetBBLB()));
  params->SetValue("zzlx", p ? ZZLXDict()->CodeToName(p->ZZLX()) : "");
  params->SetValue("zzhm", p ? p->ZZHM() : "");
  params->SetValue("sfgg", s->GetSFGG() == 1 ? "是" : "否");
  params->SetValue("SBND", s->GetSBND());
  params->SetValue("xm", p ? p->XM() : "");
  params->SetValue("gj", p ? GJDict()->CodeToName(p->GJ()) : "");
  params->SetValue("lhsj", ArrivalText(p.get()));
  const std::string entries[3][3] = {{s->GetJNWFWDW1(), s->GetJNWFWZW1(), s->GetJNWFWDD1()},
                                     {s->GetJNWFWDW2(), s->GetJNWFWZW2(), s->GetJNWFWDD2()},
                                     {s->GetJNWFWDW3(), s->GetJNWFWZW3(), s->GetJNWFWDD3()}};
  // The suffix runs from 1 to 3: the first entry fills jnwfwdw1, zw1 and fwdd1.
  for (int n = 0; n < 3; ++n) {
    const std::string i = std::to_string(n + 1);
    params->SetValue("jnwfwdw" + i, entries[n][0]);
    params->SetValue("zw" + i, entries[n][1]);
    params->SetValue("fwdd" + i, entries[n][2]);
  }
  if (std::string(kind.kind) == "GRSD") params->SetValue("zhns", FormulaDict()->CodeToName(std::to_string(s->GetZHNS())));
}

struct ReportFiles {
  std::string report, layout, printer;
};

ReportFiles FilesOf(const PrintKind& kind) {
  // The names are appended without a separator, so the directory text has to end with one.
  // PrinterSet.xml is shared by all kinds.
  const std::string dir = AppEnvironment()->ReportTemplateDir();
  return {dir + kind.report + ".rav", dir + kind.report + ".xml", dir + "PrinterSet.xml"};
}

// One named step, logged and caught like an operation: a raised error is
// 1000001 with the step's bracketed name.
template <class F>
Status RunStep(const std::string& step, F&& body) {
  LogScope scope(step);
  return Guarded(step, [&] {
    body();
    return Status::Ok();
  });
}

// The common frame of a print once its input holds data: the data set step,
// the parameter step, and the report service's answer.
Status RunPrint(const PrintKind& kind, const std::function<Ref<IPrintDataSet>()>& build,
                const std::function<void(INameValueList*)>& params) {
  Ref<IListService> lists = ServiceFactory()->GetListService();
  Ref<INameValueList> paramList = lists ? lists->NewNameValueList() : nullptr;
  Ref<INameValueList> second = lists ? lists->NewNameValueList() : nullptr;
  // Outside any RunStep, so this error leaves RunPrint as an exception, not as a Status.
  if (!paramList || !second) throw Error("创建参数列表失败！");
  Ref<IPrintDataSet> data;
  const Status built = RunStep(Step("DoCreatePrintDataSet_", kind), [&] { data = build(); });
  if (!built.ok()) LogError(built.text());
  // The null data set decides, not the step's status: a builder that returns null without raising
  // ends here too.
  if (!data) return Status::Error(kErrNoDataSet, "创建打印数据集失败！");
  ReportFiles files;
  // Unlike the data set step, a failure here is returned with its own code and text.
  KQ_RETURN_IF_ERROR(RunStep(Step("DoSetPrintParams_", kind), [&] {
    params(paramList.get());
    files = FilesOf(kind);
  }));
  Ref<IUIService> ui = UIService();
  if (!ui) throw Error("创建界面服务接口失败！");
  std::string error;
  // The second list is passed on empty.
  if (!ui->PrintReport(files.report, files.layout, files.printer, 1, 1, platform::GetAppHandle(), data.get(),
                       paramList.get(), error, second.get()))
    return Status::Error(kErrReportRefused, error);
  return Status::Ok();
}

// False for a null summary, a missing collection and an empty one alike.
bool HasDetails(IJWRYNDSBTaxSummaryItem* summary) {
  Ref<IJWRYNDSBTaxDetailItems> details = summary ? summary->GetDetailItems() : nullptr;
  return details && details->GetCount() > 0;
}

Status NoData() { return Status::Error(kErrBusiness, "没有可处理的数据！"); }

}  // namespace

Status PrintSummaryList(IJWRYNDSBTaxSummaryItems* summaries, IProgressView* progress) {
  if (!summaries || summaries->GetCount() == 0) return NoData();
  // Held in this frame because the callbacks capture it by reference; RunPrint has finished with
  // them when it returns.
  Ref<IProgressView> view = ProgressOrDefault(progress);
  return RunPrint(
      kSummaryList, [&] { return SummaryListDataSet(summaries, view.get()); },
      [&](INameValueList* params) {
        params->SetValue("ReportTitle", kSummaryList.title);
        ICZYManager* operators = CZYManager();
        params->SetValue("dyr", operators ? operators->CurrentOperatorName() : "");
        params->SetValue("date", Today());
      });
}

Status PrintSummaryForm(const PrintKind& kind, IJWRYNDSBTaxSummaryItem* summary,
                        const std::vector<int32_t>& daysPerMonth, IProgressView* progress) {
  if (!HasDetails(summary)) return NoData();
  // Checked before any step starts. The other kinds ignore the days, so they may pass an empty
  // vector; entries past the twelfth are not used.
  if (&kind == &kDaysInChina && daysPerMonth.size() < 12)
    return Status::Error(kErrBusiness, Format("每月天数应有12个，只有%zu个。", daysPerMonth.size()));
  Ref<IProgressView> view = ProgressOrDefault(progress);
  return RunPrint(
      kind,
      [&]() -> Ref<IPrintDataSet> {
        // Kinds are told apart by address, so callers must pass the constants themselves: a copy
        // would match none of these tests and get the settlement form.
        if (&kind == &kDaysInChina) return DaysInChinaDataSet(summary, daysPerMonth, view.get());
        if (&kind == &kWageIncome) return WageIncomeDataSet(summary, view.get());
        if (&kind == &kTaxExempt) return TaxExemptDataSet(summary, view.get());
        Ref<IPrintDataSet> data = SettlementFormDataSet(summary, view.get());
        // The bonus and total rows are a step of their own.
        const Status counted =
            RunStep(Step("DoAddCountInfo_", kind), [&] { SettlementFormCountRows(data.get(), summary); });
        if (counted.ok()) return data;
        LogError(counted.text());
        // Drops the month rows already built, so a form without its bonus and total rows is not
        // printed; RunPrint then answers 2002020.
        return nullptr;
      },
      [&](INameValueList* params) { SetPersonParams(params, kind, summary); });
}

}  // namespace kq
