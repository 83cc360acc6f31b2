/*
 * Turns tax summaries into rows of text for the print layouts. A builder declares its fields,
 * starts the progress view and writes through Row; the builders for one summary walk its wage rows
 * month by month, and some then add bonus rows or a total. Totals are summed afresh over the whole
 * detail collection, not gathered from the printed rows, so a row that no pass prints still counts
 * in them. The settlement form takes two calls on one data set: SettlementFormDataSet first, then
 * SettlementFormCountRows.
 */
#include "src/taxmgr/print_data_sets.h"

#include <functional>

#include "kq/base/format.h"
#include "kq/base/prop_value.h"
#include "kq/errors.h"
#include "src/frame/progress.h"
#include "src/frame/services.h"
#include "src/taxmgr/summary_sheets.h"

namespace kq {

namespace {

using D = IJWRYNDSBTaxDetailItem;
using Getter = Currency (D::*)();

// The run-time library's text of an amount: shortest form, up to four
// decimals ("1234.5").
std::string Curr(Currency value) { return PropValueText(PropValue(value)); }

// A data set with text fields: SDYF and XH 16 wide, others 64 (or as given).
Ref<IPrintDataSet> NewDataSet(const std::vector<std::pair<const char*, int32_t>>& fields) {
  Ref<IPrintDataSet> data = BaseFuncs()->NewPrintDataSet();
  // Raised here, so the builders can use the result without a null test.
  if (!data) throw Error("创建打印数据集失败");
  for (const auto& [name, width] : fields)
    if (!data->AddTextField(name, width)) throw Error(Format("打印数据集不能加字段%s", name));
  return data;
}
std::vector<std::pair<const char*, int32_t>> Fields(std::initializer_list<const char*> names) {
  std::vector<std::pair<const char*, int32_t>> out;
  // The names are compared as std::string because == on two char pointers would compare addresses.
  // SDYF and DYTS, for example, become {SDYF, 16} and {DYTS, 64}.
  for (const char* n : names) out.emplace_back(n, std::string(n) == "SDYF" || std::string(n) == "XH" ? 16 : 64);
  return out;
}

// One row being made: appended at construction, posted by Post().
class Row {
 public:
  // A Row that goes away without Post(), as when Set throws, leaves its appended row unposted.
  explicit Row(IPrintDataSet* data) : data_(data) { data_->Append(); }
  Row& Set(const char* field, const std::string& text) {
    // A column missing from the builder's field list therefore stops the print at the first row
    // that sets it, instead of printing blank.
    if (!data_->SetFieldText(field, text)) throw Error(Format("打印数据集没有字段%s", field));
    return *this;
  }
  void Post() { data_->Post(); }

 private:
  // Borrowed: the data set has to outlive the Row.
  IPrintDataSet* data_;
};

// Sums of amount fields over all detail rows of a summary.
Currency SumOf(IJWRYNDSBTaxDetailItems* details, Getter value) {
  Currency sum;
  // No test of SDXM here: wage rows, bonus rows and rows of other codes all count. A null
  // collection skips the loop and gives the initial Currency.
  for (int32_t i = 0; details && i < details->GetCount(); ++i) sum = sum + (details->GetDetail(i).get()->*value)();
  return sum;
}

// The month number of a detail row: of MXSDYF followed by "01", through the
// host's date function; 0 when that is no date.
int32_t MonthOfRow(IBaseFuncs* funcs, IJWRYNDSBTaxDetailItem* d) { return funcs->MonthOfDateText(d->GetMXSDYF() + "01"); }

// The month pass: for month 1 to 12, every wage row of that month in the
// collection's order; the position is m + 1 after each month.
void ForEachMonthRow(IJWRYNDSBTaxSummaryItem* summary, IProgressView* progress,
                     const std::function<void(int32_t, IJWRYNDSBTaxDetailItem*)>& row) {
  Ref<IJWRYNDSBTaxDetailItems> details = summary->GetDetailItems();
  Ref<IBaseFuncs> funcs = BaseFuncs();
  const std::string& wage = SDXMDict()->WageCode();
  const int32_t n = details ? details->GetCount() : 0;
  // The months are worked out once, so the host's date function runs once per wage row and not
  // again in each of the twelve passes.
  std::vector<int32_t> months(n);
  for (int32_t i = 0; i < n; ++i) {
    Ref<IJWRYNDSBTaxDetailItem> d = details->GetDetail(i);
    // 0 marks a row that is no wage row or has no readable date. The passes start at month 1, so
    // such a row matches none of them.
    months[i] = d->GetSDXM() == wage ? MonthOfRow(funcs.get(), d.get()) : 0;
  }
  for (int32_t m = 1; m <= 12; ++m) {
    for (int32_t i = 0; i < n; ++i) {
      // Rows of months 3, 1, 3 are visited as second, first, third: by month, and within a month
      // in collection order.
      if (months[i] == m) row(m, details->GetDetail(i).get());
      ProcessMessages();
    }
    progress->SetPosition(m + 1);
  }
}

// Visits the bonus rows in collection order whatever their month, without moving the progress
// position; a null collection visits nothing.
template <class F>
void ForEachBonusRow(IJWRYNDSBTaxSummaryItem* summary, F&& row) {
  Ref<IJWRYNDSBTaxDetailItems> details = summary->GetDetailItems();
  const std::string& bonus = SDXMDict()->BonusCode();
  for (int32_t i = 0; details && i < details->GetCount(); ++i) {
    Ref<IJWRYNDSBTaxDetailItem> d = details->GetDetail(i);
    if (d->GetSDXM() == bonus) row(d.get());
  }
}

// Starts the view of a data set step; it is finished when the step leaves.
void BeginPrepare(IProgressView* progress, int32_t maximum) { progress->BeginProgress("正在准备数据", maximum, "进度"); }

// Ties a print field to the getter that fills it. The same table drives the single rows and the
// total row, so a column cannot be printed from one getter and totalled from another.
struct Amount {
  const char* field;
  Getter value;
};

// Each field named here must also stand in the field list of DaysInChinaDataSet, or Set raises.
const Amount kDays[] = {{"JNJZTS", &D::GetJNJZTS}, {"JWGXTS", &D::GetJWGXTS}, {"JWGRXJTS", &D::GetJWGRXJTS},
                        {"JWPXTS", &D::GetJWPXTS}, {"QTTS", &D::GetQTTS},     {"JNGZTS", &D::GetJNGZTS},
                        {"JWGZTS", &D::GetJWGZTS}};
// The field names contain a GZ that the getter names lack, so check each pair when changing one.
const Amount kWageIncome[] = {{"JNSDJNGZZF", &D::GetJNSDJNZF}, {"JNSDJWGZZF", &D::GetJNSDJWZF},
                              {"JWSDJNGZZF", &D::GetJWSDJNZF}, {"JWSDJWGZZF", &D::GetJWSDJWZF}};
// These entries are also the terms of DYHJ: adding one here changes that sum as well as the
// columns.
const Amount kAllowances[] = {{"ZFBT", &D::GetZFBT}, {"HSBT", &D::GetHSBT},   {"XYF", &D::GetXYF},
                              {"BQF", &D::GetBQF},   {"CCBT", &D::GetCCBT},   {"TQF", &D::GetTQF},
                              {"YYPXF", &D::GetYYPXF}, {"ZNJYFBT", &D::GetZNJYFBT}, {"QTFY", &D::GetQTFY}};

// Serves both month rows and bonus rows; the latter pass an empty month.
void WageIncomeRow(IPrintDataSet* data, IJWRYNDSBTaxDetailItem* d, const std::string& month) {
  Row row(data);
  row.Set("SDYF", month).Set("SDXM", SDXMDict()->CodeToName(d->GetSDXM()));
  for (const Amount& a : kWageIncome) row.Set(a.field, Curr((d->*a.value)()));
  // Taken from the record's own JNSD and JWSD, not by adding up the four columns set above.
  row.Set("GZXJSDZE", Curr(d->GetJNSD() + d->GetJWSD()));
  row.Post();
}

// The callback decides where the amounts come from: one detail row's getter for a month row, or
// SumOf over the collection for the total row.
void AllowanceRow(IPrintDataSet* data, const std::string& month, const std::function<Currency(Getter)>& value) {
  Row row(data);
  row.Set("SDYF", month);
  Currency sum;
  for (const Amount& a : kAllowances) {
    // Read once and used for both the cell and the sum, so DYHJ agrees with its columns: 100 and
    // 50 with the rest zero give 150.
    const Currency v = value(a.value);
    row.Set(a.field, Curr(v));
    sum = sum + v;
  }
  row.Set("DYHJ", Curr(sum)).Post();
}

// The settlement form's columns that each row type fills from a record.
struct FormAmount {
  const char* field;
  Getter value;
  bool summed;  // the total row holds its sum, else "*"
};
// SL and SSKCS are the two entries that the total row does not add up.
const FormAmount kFormAmounts[] = {
    {"DYJNSD", &D::GetJNSD, true},       {"DYJWSD", &D::GetJWSD, true},        {"DYHSSRE", &D::GetSRE, true},
    {"MSSD", &D::GetMSSD, true},         {"SQKCXMHJ", &D::GetSQKCXMHJ, true}, {"SJJZE", &D::GetSJJZE, true},
    {"ZYKCDJZE", &D::GetZYKCJZE, true},  {"QQSWDKDJZE", &D::GetWDKJZE, true}, {"YNSSDE", &D::GetYNSSDE, true},
    {"SL", &D::GetSL, false},            {"SSKCS", &D::GetSSKCS, false},      {"YNSE", &D::GetYNSE, true},
    {"YKJSE", &D::GetYKJSE, true},       {"YZJSE", &D::GetYZJSE, true},       {"YBTSE", &D::GetYBTSE, true}};

// The columns a wage row and a bonus row share.
void FormRecordColumns(Row& row, IJWRYNDSBTaxDetailItem* d) {
  Ref<IFDFSCodeDict> modes = FDFSDict();
  row.Set("SKFDFS", modes->CodeToName(std::to_string(d->GetSKFDFS())));
  // One column carries two kinds of value: GZFDBL when the row's SKFDFS equals BLFDCode, otherwise
  // GZFDSE.
  row.Set("GZFDSKJEHBL", Curr(d->GetSKFDFS() == modes->BLFDCode() ? d->GetGZFDBL() : d->GetGZFDSE()));
  // Passed on as the record's own text, without Curr.
  row.Set("YXLZJZBL", d->GetJZBL());
  for (const FormAmount& a : kFormAmounts) row.Set(a.field, Curr((d->*a.value)()));
}

}  // namespace

std::string MonthName(int32_t month) {
  static const char* const kNames[12] = {"一月", "二月", "三月", "四月", "五月", "六月",
                                         "七月", "八月", "九月", "十月", "十一月", "十二月"};
  // The range test guards the array index: MonthOfRow answers 0 for a text that is no date, and
  // that gives an empty name here.
  return month >= 1 && month <= 12 ? kNames[month - 1] : "";
}

Ref<IPrintDataSet> SummaryListDataSet(IJWRYNDSBTaxSummaryItems* summaries, IProgressView* progress) {
  // The widths are spelled out because BBLB is 32 wide, which Fields cannot express.
  Ref<IPrintDataSet> data = NewDataSet({{"XH", 16}, {"BBLB", 32}, {"SBND", 64}, {"XM", 64}, {"ZZLX", 64},
                                        {"ZZHM", 64}, {"GJ", 64}, {"LHSJ", 64}});
  const int32_t n = summaries->GetCount();
  BeginPrepare(progress, n);
  // Created right after the view is started, so that a row that raises also ends the view.
  ProgressEnd end(progress);
  for (int32_t i = 0; i < n; ++i) {
    progress->SetPosition(i + 1);
    Ref<IJWRYNDSBTaxSummaryItem> s = summaries->GetSummary(i);
    Row row(data.get());
    row.Set("XH", std::to_string(i + 1)).Set("BBLB", s->GetPropDisplayText("BBLB")).Set("SBND", s->GetSBND());
    // Each name serves as both print field and property name, so a column added here needs a
    // property of the same name.
    for (const char* f : {"XM", "ZZLX", "ZZHM", "GJ", "LHSJ"}) row.Set(f, s->GetPropDisplayText(f));
    row.Post();
    ProcessMessages();
  }
  return data;
}

// daysPerMonth needs at least twelve entries, January first; at() raises on a shorter vector.
Ref<IPrintDataSet> DaysInChinaDataSet(IJWRYNDSBTaxSummaryItem* summary, const std::vector<int32_t>& daysPerMonth,
                                      IProgressView* progress) {
  Ref<IPrintDataSet> data = NewDataSet(
      Fields({"SDYF", "DYTS", "JNJZTS", "JWGXTS", "JWGRXJTS", "JWPXTS", "QTTS", "JNGZTS", "JWGZTS"}));
  BeginPrepare(progress, 12);
  ProgressEnd end(progress);
  // Two wage rows in the same month give two printed rows, each with that month's full DYTS.
  ForEachMonthRow(summary, progress, [&](int32_t m, IJWRYNDSBTaxDetailItem* d) {
    Row row(data.get());
    row.Set("SDYF", MonthName(m)).Set("DYTS", std::to_string(daysPerMonth.at(m - 1)));
    for (const Amount& a : kDays) row.Set(a.field, Curr((d->*a.value)()));
    row.Post();
  });
  // All twelve months are added, whether or not they have a row: with rows for January and
  // February only, a 365-day year still totals 365. The other columns add up what the detail rows
  // hold.
  int64_t days = 0;
  for (int32_t m = 0; m < 12; ++m) days += daysPerMonth.at(m);
  Ref<IJWRYNDSBTaxDetailItems> details = summary->GetDetailItems();
  Row total(data.get());
  total.Set("SDYF", "合计").Set("DYTS", std::to_string(days));
  for (const Amount& a : kDays) total.Set(a.field, Curr(SumOf(details.get(), a.value)));
  total.Post();
  return data;
}

Ref<IPrintDataSet> WageIncomeDataSet(IJWRYNDSBTaxSummaryItem* summary, IProgressView* progress) {
  Ref<IPrintDataSet> data = NewDataSet(
      Fields({"SDYF", "SDXM", "JNSDJNGZZF", "JNSDJWGZZF", "JWSDJNGZZF", "JWSDJWGZZF", "GZXJSDZE"}));
  BeginPrepare(progress, 12);
  ProgressEnd end(progress);
  ForEachMonthRow(summary, progress,
                  [&](int32_t m, IJWRYNDSBTaxDetailItem* d) { WageIncomeRow(data.get(), d, MonthName(m)); });
  // Follows the month pass, so the bonus rows stand below all months and above the total.
  ForEachBonusRow(summary, [&](IJWRYNDSBTaxDetailItem* d) { WageIncomeRow(data.get(), d, ""); });
  Ref<IJWRYNDSBTaxDetailItems> details = summary->GetDetailItems();
  Row total(data.get());
  // The label goes into SDXM here, and SDYF stays empty as on the bonus rows.
  total.Set("SDYF", "").Set("SDXM", "合计");
  for (const Amount& a : kWageIncome) total.Set(a.field, Curr(SumOf(details.get(), a.value)));
  total.Set("GZXJSDZE", Curr(SumOf(details.get(), &D::GetJNSD) + SumOf(details.get(), &D::GetJWSD)));
  total.Post();
  return data;
}

Ref<IPrintDataSet> TaxExemptDataSet(IJWRYNDSBTaxSummaryItem* summary, IProgressView* progress) {
  Ref<IPrintDataSet> data = NewDataSet(
      Fields({"SDYF", "ZFBT", "HSBT", "XYF", "BQF", "CCBT", "TQF", "YYPXF", "ZNJYFBT", "QTFY", "DYHJ"}));
  BeginPrepare(progress, 12);
  ProgressEnd end(progress);
  ForEachMonthRow(summary, progress, [&](int32_t m, IJWRYNDSBTaxDetailItem* d) {
    AllowanceRow(data.get(), MonthName(m), [&](Getter g) { return (d->*g)(); });
  });
  Ref<IJWRYNDSBTaxDetailItems> details = summary->GetDetailItems();
  // Same columns as a month row, but each is a sum over all detail rows, which makes DYHJ the
  // grand total.
  AllowanceRow(data.get(), "合计", [&](Getter g) { return SumOf(details.get(), g); });
  return data;
}

Ref<IPrintDataSet> SettlementFormDataSet(IJWRYNDSBTaxSummaryItem* summary, IProgressView* progress) {
  Ref<IPrintDataSet> data = NewDataSet(Fields(
      {"SDYF", "DYJNGZTS", "DYJWGZTS", "DYJNSD", "DYJWSD", "SKFDFS", "GZFDSKJEHBL", "QNJJFFYF", "DYHSSRE", "MSSD",
       "SQKCXMHJ", "JCFY", "SJJZE", "YXLZJZBL", "ZYKCDJZE", "QQSWDKDJZE", "YNSSDE", "SL", "SSKCS", "YNSE", "YKJSE",
       "YZJSE", "YBTSE"}));
  BeginPrepare(progress, 12);
  ProgressEnd end(progress);
  ForEachMonthRow(summary, progress, [&](int32_t m, IJWRYNDSBTaxDetailItem* d) {
    Row row(data.get());
    row.Set("SDYF", MonthName(m)).Set("DYJNGZTS", Curr(d->GetJNGZTS())).Set("DYJWGZTS", Curr(d->GetJWGZTS()));
    // On month rows JCFY comes from FYKCBZ; the bonus rows fill the same column from MSXMHJ.
    row.Set("QNJJFFYF", "*").Set("JCFY", Curr(d->GetFYKCBZ()));
    FormRecordColumns(row, d);
    row.Post();
  });
  return data;
}

// Appends to the data set it is given, which must already have the settlement form's fields.
// Called after the month rows, it places the bonus rows below them and the total last.
void SettlementFormCountRows(IPrintDataSet* data, IJWRYNDSBTaxSummaryItem* summary) {
  Ref<IBaseFuncs> funcs = BaseFuncs();
  ForEachBonusRow(summary, [&](IJWRYNDSBTaxDetailItem* d) {
    // A bonus row without a month gets an empty QNJJFFYF and a JCFY of "0.00"; with one, it shows
    // the month's name and its own MSXMHJ.
    const bool none = MonthIsNone(d->GetMXSDYF());
    Row row(data);
    row.Set("SDYF", "全年一次性奖金").Set("DYJNGZTS", "").Set("DYJWGZTS", "");
    row.Set("QNJJFFYF", none ? "" : MonthName(MonthOfRow(funcs.get(), d)));
    row.Set("JCFY", none ? "0.00" : FormatAmount(d->GetMSXMHJ()));
    FormRecordColumns(row, d);
    row.Post();
  });
  Ref<IJWRYNDSBTaxDetailItems> details = summary->GetDetailItems();
  Row total(data);
  total.Set("SDYF", "合计");
  total.Set("DYJNGZTS", Curr(SumOf(details.get(), &D::GetJNGZTS)));
  total.Set("DYJWGZTS", Curr(SumOf(details.get(), &D::GetJWGZTS)));
  // These five, with SDYF, the two day counts and the fifteen entries of kFormAmounts, fill all 23
  // fields of the form. A field added to the form needs a value here too.
  for (const char* star : {"SKFDFS", "GZFDSKJEHBL", "QNJJFFYF", "JCFY", "YXLZJZBL"}) total.Set(star, "*");
  for (const FormAmount& a : kFormAmounts) total.Set(a.field, a.summed ? Curr(SumOf(details.get(), a.value)) : "*");
  total.Post();
}

}  // namespace kq
