// The summary's operations on its thirteen rows and its wage data: the row
// by index, the row check, the translation of coded fields, the wage items
// of a month or a row, and the conversion of a row into the host's wage data.
#include "kq/base/text.h"
#include "src/frame/log.h"
#include "src/frame/operation.h"
#include "src/frame/services.h"
#include "src/records/row_check.h"
#include "src/records/tax_keys.h"
#include "src/records/tax_summary_item.h"

namespace kq {

using Summary = TJWRYNDSBTaxSummaryItem;

namespace {

// Row properties whose wage-data property has another name.
struct RenamedProp {
  const char* row;
  const char* wage;
};
constexpr RenamedProp kRenamedProps[] = {
    {"JZBL", "YXLZJZBL"}, {"ZNJYFBT", "ZNJYF"}, {"JNSD", "SRE_JN"},
    {"JWSD", "SRE_JW"},   {"YKJSE", "SJYNSE"},  {"JSGS", "SYGS"},
};

}  // namespace

Ref<IJWRYNDSBTaxDetailItem> Summary::GetRow(int32_t index) {
  if (!detailItems_ || index < 0 || index > 12) return {};
  Ref<ISDXMCodeDict> items = SDXMDict();
  const std::string code = index == 12 ? items->BonusCode() : items->WageCode();
  for (int32_t i = 0; i < detailItems_->GetCount(); ++i) {
    Ref<IJWRYNDSBTaxDetailItem> row = detailItems_->GetDetail(i);
    if (row && row->GetSDXM() == code && (index == 12 || row->GetXHBS() == index)) return row;
  }
  return {};
}

int32_t Summary::IndexOfRow(IJWRYNDSBTaxDetailItem* row) { return row ? row->GetXHBS() : -1; }

bool Summary::CheckRow(IJWRYNDSBTaxDetailItem* row, std::string& field, std::string& message) {
  return CheckDetailRow(this, row, field, message);
}

std::string Summary::TranslateCode(const std::string& field, const std::string& value, bool toName) {
  Ref<ICodeDict> dict;
  if (SameText(field, "SKFDFS")) dict = FDFSDict();
  else if (SameText(field, "ZZLX")) dict = ZZLXDict();
  else if (SameText(field, "JZBL")) dict = DonationDict();
  if (!dict) return value;
  return toName ? dict->CodeToName(value) : dict->NameToCode(value);
}

Ref<ITaxItem> Summary::GetWageItemByMonth(const std::string& month) {
  if (!wageItems_) return {};
  for (int32_t i = 0; i < wageItems_->GetCount(); ++i) {
    Ref<ITaxItem> item = wageItems_->GetTaxItem(i);
    if (!item) continue;
    const std::string itemMonth = item->SDYF();
    if (itemMonth == month || SameMonthOfYear(itemMonth, month)) return item;
  }
  return {};
}

// Offered by the interface beside the conversion; it has nothing to do.
void Summary::ConvertReserved(int32_t, IJWRYNDSBTaxDetailItem*, ITaxItem*) {}

Ref<ITaxItem> Summary::GetWageItemOfRow(IJWRYNDSBTaxDetailItem* row) {
  if (!row || !wageItems_) return {};
  const std::string nsrid = taxpayer_ ? taxpayer_->NSRID() : std::string();
  const int32_t at = wageItems_->IndexOfKey(PriorMonthKey(nsrid, SDXMDict()->WageCode(), row->GetMXSDYF()));
  return at >= 0 ? wageItems_->GetTaxItem(at) : Ref<ITaxItem>();
}

void Summary::ConvertToWageData(int32_t first, IJWRYNDSBTaxDetailItem* row, ITaxItem* wage) {
  if (!row || !wage) {
    LogError("外籍人员年度申报明细数据转化为外籍人正常工资薪金数据参数错误。");
    return;
  }
  LogCaught("[TJWRYNDSBTaxSummaryItem.ConvertToWageData]", [&] {
    wage->SetDataKind(first);
    // Same-named properties by name; a few under the wage data's own names.
    for (int32_t i = 0; i < row->GetPropCount(); ++i) {
      const std::string name = row->GetPropName(i);
      if (wage->HasProp(name)) {
        wage->SetPropTextByName(name, row->GetPropText(i));
        continue;
      }
      for (const RenamedProp& renamed : kRenamedProps)
        if (SameText(name, renamed.row)) wage->SetPropTextByName(renamed.wage, row->GetPropText(i));
    }
    wage->SetCalculated(false);
    wage->SetSQKCXMHJ(row->GetSQKCXMHJ());
    wage->SetMSSD(row->GetMSSD());
  });
}

}  // namespace kq
