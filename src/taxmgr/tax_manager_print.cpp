// The five print operations of the manager: each builds its data set and
// its parameters in named steps and hands both, with the kind's layout
// files, to the host's report service.
#include <ctime>
#include <functional>

#include "kq/base/format.h"
#include "kq/host/print_data_set.h"
#include "platform/application.h"
#include "src/frame/operation.h"
#include "src/frame/progress.h"
#include "src/frame/services.h"
#include "src/taxmgr/print_data_sets.h"
#include "src/taxmgr/tax_manager.h"

namespace kq {

namespace {

constexpr int32_t kErrNoDataSet = 2002020;
constexpr int32_t kErrReportRefused = 2002024;

struct PrintKind {
  const char* kind;    // HZ, JNGZ, GZXJ, MSSD, GRSD
  const char* report;  // the layout files' base name
  const char* title;
};

const PrintKind kSummaryList = {"HZ", "rpt_JWRYNDSBHZDY", "外籍人年度申报(清算)管理列表"};
const PrintKind kDaysInChina = {"JNGZ", "rpt_JWRYNDSBJNGZ", "境内工作期间申报表"};
const PrintKind kWageIncome = {"GZXJ", "rpt_JWRYNDSBGZXJ", "工资薪金所得确认书"};
const PrintKind kTaxExempt = {"MSSD", "rpt_JWRYNDSBMSSD", "免税所得确认书"};
const PrintKind kSettlementForm = {"GRSD", "rpt_JWRYNDSBGRSD", "个人所得税清算申报表"};

std::string Step(const char* step, const PrintKind& kind) {
  return std::string(TJWRYNDSBTaxManager::kClassName) + "." + step + kind.kind;
}

std::string Today() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  return Format("%04d-%02d-%02d", local.tm_year + 1900, local.tm_mon + 1, local.tm_mday);
}

// The arrival date "YYYYMMDD"; empty when not known.
std::string ArrivalText(INsrItem* taxpayer) {
  if (!taxpayer || taxpayer->LHSJ() == 0) return "";
  std::string text = BaseFuncs()->DateText(taxpayer->LHSJ());
  std::erase(text, '-');
  return text;
}

void SetPersonParams(INameValueList* params, const PrintKind& kind, IJWRYNDSBTaxSummaryItem* s) {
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
  const std::string dir = AppEnvironment()->ReportTemplateDir();
  return {dir + kind.report + ".rav", dir + kind.report + ".xml", dir + "PrinterSet.xml"};
}

// The common frame of a print once its input holds data: the data set step,
// the parameter step, and the report service's answer.
int32_t RunPrint(IErrorInfo* lastError, const PrintKind& kind, const std::function<Ref<IPrintDataSet>()>& build,
                 const std::function<void(INameValueList*)>& params) {
  Ref<IListService> lists = ServiceFactory()->GetListService();
  Ref<INameValueList> paramList = lists ? lists->NewNameValueList() : nullptr;
  Ref<INameValueList> second = lists ? lists->NewNameValueList() : nullptr;
  if (!paramList || !second) throw Error("创建参数列表失败！");
  Ref<IPrintDataSet> data = RunOperation(lastError, Step("DoCreatePrintDataSet_", kind), Ref<IPrintDataSet>(), build);
  if (!data) {
    lastError->SetError(kErrNoDataSet, "创建打印数据集失败！");
    return -1;
  }
  ReportFiles files;
  const int32_t set = RunOperation(lastError, Step("DoSetPrintParams_", kind), -1, [&] {
    params(paramList.get());
    files = FilesOf(kind);
    return 0;
  });
  if (set != 0) return set;
  Ref<IUIService> ui = UIService();
  if (!ui) throw Error("创建界面服务接口失败！");
  std::string error;
  if (!ui->PrintReport(files.report, files.layout, files.printer, 1, 1, platform::GetAppHandle(), data.get(), paramList.get(),
                       error, second.get())) {
    lastError->SetError(kErrReportRefused, error);
    return -1;
  }
  return 0;
}

bool HasDetails(IJWRYNDSBTaxSummaryItem* summary) {
  Ref<IJWRYNDSBTaxDetailItems> details = summary ? summary->GetDetailItems() : nullptr;
  return details && details->GetCount() > 0;
}

// One summary's print: the frame's checks, then the kind's steps.
int32_t PrintSummary(IErrorInfo* lastError, const char* operation, const PrintKind& kind,
                     IJWRYNDSBTaxSummaryItem* summary, const std::vector<int32_t>& daysPerMonth,
                     IProgressView* progress) {
  return RunOperation(lastError, std::string(TJWRYNDSBTaxManager::kClassName) + "." + operation, -1, [&]() -> int32_t {
    lastError->ClearError();
    if (!HasDetails(summary)) {
      lastError->SetError(kErrBusiness, "没有可处理的数据！");
      return -1;
    }
    // The days form reads the days of all twelve months.
    if (&kind == &kDaysInChina && daysPerMonth.size() < 12) {
      lastError->SetError(kErrBusiness, Format("每月天数应有12个，只有%zu个。", daysPerMonth.size()));
      return -1;
    }
    Ref<IProgressView> view = ProgressOrDefault(progress);
    return RunPrint(
        lastError, kind,
        [&]() -> Ref<IPrintDataSet> {
          if (&kind == &kDaysInChina) return DaysInChinaDataSet(summary, daysPerMonth, view.get());
          if (&kind == &kWageIncome) return WageIncomeDataSet(summary, view.get());
          if (&kind == &kTaxExempt) return TaxExemptDataSet(summary, view.get());
          Ref<IPrintDataSet> data = SettlementFormDataSet(summary, view.get());
          // The bonus and total rows are a step of their own.
          const bool counted = RunOperation(lastError, Step("DoAddCountInfo_", kind), false, [&] {
            SettlementFormCountRows(data.get(), summary);
            return true;
          });
          return counted ? data : nullptr;
        },
        [&](INameValueList* params) { SetPersonParams(params, kind, summary); });
  });
}

}  // namespace

int32_t TJWRYNDSBTaxManager::PrintObjects_HZ(IJWRYNDSBTaxSummaryItems* summaries, IProgressView* progress) {
  return RunOperation(lastError_.get(), std::string(kClassName) + ".PrintObjects_HZ", -1, [&]() -> int32_t {
    lastError_->ClearError();
    if (!summaries || summaries->GetCount() == 0) {
      lastError_->SetError(kErrBusiness, "没有可处理的数据！");
      return -1;
    }
    Ref<IProgressView> view = ProgressOrDefault(progress);
    return RunPrint(
        lastError_.get(), kSummaryList, [&] { return SummaryListDataSet(summaries, view.get()); },
        [&](INameValueList* params) {
          params->SetValue("ReportTitle", kSummaryList.title);
          ICZYManager* operators = CZYManager();
          params->SetValue("dyr", operators ? operators->CurrentOperatorName() : "");
          params->SetValue("date", Today());
        });
  });
}

int32_t TJWRYNDSBTaxManager::PrintObjects_JNGZ(IJWRYNDSBTaxSummaryItem* summary, const std::vector<int32_t>& days,
                                               IProgressView* progress) {
  return PrintSummary(lastError_.get(), "PrintObjects_JNGZ", kDaysInChina, summary, days, progress);
}

int32_t TJWRYNDSBTaxManager::PrintSummaryObjects_GZXJ(IJWRYNDSBTaxSummaryItem* summary,
                                                      const std::vector<int32_t>& days, IProgressView* progress) {
  return PrintSummary(lastError_.get(), "PrintSummaryObjects_GZXJ", kWageIncome, summary, days, progress);
}

int32_t TJWRYNDSBTaxManager::PrintSummaryObjects_MSSD(IJWRYNDSBTaxSummaryItem* summary,
                                                      const std::vector<int32_t>& days, IProgressView* progress) {
  return PrintSummary(lastError_.get(), "PrintSummaryObjects_MSSD", kTaxExempt, summary, days, progress);
}

int32_t TJWRYNDSBTaxManager::PrintSummaryObjects_GRSD(IJWRYNDSBTaxSummaryItem* summary,
                                                      const std::vector<int32_t>& days, IProgressView* progress) {
  return PrintSummary(lastError_.get(), "PrintSummaryObjects_GRSD", kSettlementForm, summary, days, progress);
}

}  // namespace kq
