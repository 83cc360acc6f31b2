// The summary's operations on its thirteen rows and its wage data.
// Placeholders until the row assembly and the row check are built.
#include "src/records/tax_summary_item.h"

namespace kq {

using Summary = TJWRYNDSBTaxSummaryItem;

Ref<IJWRYNDSBTaxDetailItem> Summary::GetRow(int32_t) { return {}; }
int32_t Summary::IndexOfRow(IJWRYNDSBTaxDetailItem*) { return -1; }
bool Summary::CheckRow(IJWRYNDSBTaxDetailItem*, std::string& field, std::string& message) {
  field.clear();
  message.clear();
  return true;
}
std::string Summary::TranslateCode(const std::string&, const std::string& value, bool) { return value; }
Ref<ITaxItem> Summary::GetWageItemByMonth(const std::string&) { return {}; }
void Summary::ConvertReserved(int32_t, IJWRYNDSBTaxDetailItem*, ITaxItem*) {}
Ref<ITaxItem> Summary::GetWageItemOfRow(IJWRYNDSBTaxDetailItem*) { return {}; }
void Summary::ConvertToWageData(int32_t, IJWRYNDSBTaxDetailItem*, ITaxItem*) {}

}  // namespace kq
