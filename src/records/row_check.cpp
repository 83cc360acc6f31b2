// The rules run in a fixed order and the first one that fails decides: the
// calendar, the row's own taxes, then what the host's wage report declared
// for the same month, the bonus row's tax-burden mode and the employer's
// share.
#include "src/records/row_check.h"

#include "kq/base/format.h"
#include "kq/base/month.h"
#include "kq/base/prop_value.h"
#include "src/frame/services.h"
#include "src/records/tax_keys.h"

namespace kq {

namespace {

constexpr const char* kSettlementForm = "个人所得税清算表";
constexpr const char* kExemptForm = "免税所得确认书";

// The month number of a row's MXSDYF, 0 when it is no month.
int32_t MonthNumber(const std::string& month) {
  const std::optional<Month> m = Month::ParsePrefix(month);
  return m ? m->month() : 0;
}

// A wage item's amount by property name; empty or unconvertible text is 0.
Currency WageAmount(ITaxItem* wage, const char* name) {
  try {
    return TextToAmount(wage->GetPropTextByName(name));
  } catch (const std::exception&) {
    return Currency{};
  }
}

using RowAmount = Currency (IJWRYNDSBTaxDetailItem::*)();

struct IncomeRule {
  const char* column;
  RowAmount value;
  const char* text;
};

// The row declares at least what the wage report declared, by source and payer.
constexpr IncomeRule kIncomeRules[] = {
    {"JNSDJNZF", &IJWRYNDSBTaxDetailItem::GetJNSDJNZF,
     "【工资薪金所得确认书】申报的收入额不能小于【%s】申报的收入额，[%d月]：[境内所得-境内支付]所填金额不符合规范"},
    {"JNSDJWZF", &IJWRYNDSBTaxDetailItem::GetJNSDJWZF,
     "【工资薪金所得确认书】申报的收入额不能小于【%s】申报的收入额，[%d月]：[境内所得-境外支付]所填金额不符合规范"},
    {"JWSDJNZF", &IJWRYNDSBTaxDetailItem::GetJWSDJNZF,
     "【工资薪金所得确认书】申报的收入额不能小于【%s】申报的收入额，[%d月]：[境外所得-境内支付]所填金额不符合规范"},
    {"JWSDJWZF", &IJWRYNDSBTaxDetailItem::GetJWSDJWZF,
     "【工资薪金所得确认书】申报的收入额不能小于【%s】申报的收入额，[%d月]：[境外所得-境外支付]所填金额不符合规范"},
};

struct AllowanceRule {
  const char* column;
  RowAmount value;
  const char* wageProperty;
  const char* label;
  const char* wageLabel;
};

// The row's tax-free allowances do not exceed the wage report's.
constexpr AllowanceRule kAllowanceRules[] = {
    {"ZFBT", &IJWRYNDSBTaxDetailItem::GetZFBT, "ZFBT", "住房补贴", "住房补贴"},
    {"HSBT", &IJWRYNDSBTaxDetailItem::GetHSBT, "HSBT", "伙食补贴", "伙食补贴"},
    {"XYF", &IJWRYNDSBTaxDetailItem::GetXYF, "XYF", "洗衣费", "洗衣费"},
    {"BQF", &IJWRYNDSBTaxDetailItem::GetBQF, "BQF", "搬迁费", "搬迁费"},
    {"CCBT", &IJWRYNDSBTaxDetailItem::GetCCBT, "CCBT", "出差补贴", "出差补贴"},
    {"TQF", &IJWRYNDSBTaxDetailItem::GetTQF, "TQF", "探亲费", "探亲费"},
    {"YYPXF", &IJWRYNDSBTaxDetailItem::GetYYPXF, "YYPXF", "语言培训费", "语言培训费"},
    {"ZNJYFBT", &IJWRYNDSBTaxDetailItem::GetZNJYFBT, "ZNJYF", "子女教育费补贴", "子女教育费补贴"},
    {"QTFY", &IJWRYNDSBTaxDetailItem::GetQTFY, "QTFY", "其他费用补贴", "其他费用"},
};

bool Fail(std::string& field, std::string& message, const std::string& column, const std::string& text) {
  field = column;
  message = text;
  return false;
}

}  // namespace

bool CheckDetailRow(IJWRYNDSBTaxSummaryItem* summary, IJWRYNDSBTaxDetailItem* row, std::string& field,
                    std::string& message) {
  if (!row) return false;
  const int32_t m = MonthNumber(row->GetMXSDYF());
  Ref<ISDXMCodeDict> items = SDXMDict();
  const bool wageRow = row->GetSDXM() == items->WageCode();
  const bool bonusRow = row->GetSDXM() == items->BonusCode();

  // 1. The days in China fit into the month.
  int year = 0, month = 0, day = 0;
  DecodeDate(BaseFuncs()->MonthStart(row->GetMXSDYF()), year, month, day);
  const Currency days = row->GetJNJZTS() + row->GetJWGXTS() + row->GetJWGRXJTS() + row->GetJWPXTS() + row->GetQTTS();
  if (days > Currency::FromInt(DaysInMonth(year, month)))
    return Fail(field, message, "",
                Format("实际境内工作天数不能大于当月天数，[%d月]实际境内工作天数[%.1f]，不符合规范。", m,
                       days.ToDouble()));

  // 2. The taxes paid do not exceed the tax due.
  const bool overpaid = row->GetYNSE() < row->GetYKJSE() + row->GetYZJSE();
  if (wageRow && overpaid)
    return Fail(field, message, "YNSE",
                Format("%d月【%s】申报的【%s】 + 【%s】不能大于【%s】。", m, kSettlementForm, "已扣缴税额",
                       "已自缴税额", "应纳税额"));
  if (bonusRow && overpaid)
    return Fail(field, message, "YNSE",
                Format("全年一次性奖金申报的【%s】 + 【%s】不能大于【%s】。", "已扣缴税额", "已自缴税额", "应纳税额"));

  // 3. Without wage data there is nothing to compare with.
  if (!row->GetIsExistGZXJ()) return true;

  // 4. A wage row against the wage report's item of its month.
  if (wageRow) {
    Ref<ITaxItems> wages = summary->GetWageItems();
    Ref<INsrItem> taxpayer = summary->GetTaxpayer();
    const int32_t at = wages ? wages->IndexOfKey(PriorMonthKey(taxpayer ? taxpayer->NSRID() : std::string(),
                                                               items->WageCode(), row->GetMXSDYF()))
                             : -1;
    Ref<ITaxItem> wage = at >= 0 ? wages->GetTaxItem(at) : Ref<ITaxItem>();
    if (!wage) return false;
    const std::string report = items->WageReportName();
    for (const IncomeRule& rule : kIncomeRules) {
      if (WageAmount(wage.get(), rule.column) > (row->*rule.value)())
        return Fail(field, message, rule.column, Format(rule.text, report.c_str(), m));
    }
    for (const AllowanceRule& rule : kAllowanceRules) {
      if ((row->*rule.value)() > WageAmount(wage.get(), rule.wageProperty))
        return Fail(field, message, rule.column,
                    Format("%d月【%s】申报的%s不能大于【%s】申报的%s。", m, kExemptForm, rule.label, report.c_str(),
                           rule.wageLabel));
    }
  }

  // 5. The bonus is taxed with the employee or the employer bearing all of it.
  Ref<IFDFSCodeDict> modes = FDFSDict();
  if (bonusRow && row->GetSKFDFS() != modes->HSCode() && row->GetSKFDFS() != modes->BHSCode())
    return Fail(field, message, "SKFDFS",
                Format("全年一次性奖金的税款负担方式只能选择%s和%s",
                       modes->CodeToName(std::to_string(modes->HSCode())).c_str(),
                       modes->CodeToName(std::to_string(modes->BHSCode())).c_str()));

  // 6. The employer's share is a fraction of the tax: at most all of it.
  if (row->GetSKFDFS() == modes->BLFDCode() && row->GetGZFDBL() > Currency::FromInt(1))
    return Fail(field, message, "GZFDBL", "雇主负担税款比例不能大于100%。");
  return true;
}

}  // namespace kq
