#include "host/tax_items.h"

#include "host/tax_item.h"

namespace kq::host {

std::string TTaxItems::KeyOf(IUnknown* item) {
  Ref<ITaxItem> t = QueryRef<ITaxItem>(item);
  if (!t) return {};
  if (auto* own = dynamic_cast<TTaxItem*>(t->GetObject())) return own->Key();
  return TaxItemKey(t->GetPropTextByName("NSRID"), t->SDXM(), t->SDYF(), false);
}

}  // namespace kq::host
