#include "host/tax_items.h"

#include "host/tax_item.h"
#include "kq/base/exact_cast.h"

namespace kq::host {

bool TTaxItems::AppendKey(IUnknown* item, std::string& out) {
  if (auto* own = ExactCast<TTaxItem>(item)) {
    own->AppendKey(out);
    return true;
  }
  Ref<ITaxItem> t = QueryRef<ITaxItem>(item);
  if (!t) return false;
  AppendTaxItemKey(out, t->GetPropTextByName("NSRID"), t->SDXM(), t->SDYF(), false);
  return true;
}

bool TTaxItems::HasKey(IUnknown* item, std::string_view key) {
  if (auto* own = ExactCast<TTaxItem>(item)) return own->HasKey(key);
  std::string own;
  return AppendKey(item, own) && own == key;
}

}  // namespace kq::host
