/*
 * Supplies the key text of a list item, its NSRID, read straight from the host's own TNsrItem and
 * asked of other implementations through INsrItem.
 */
#include "host/nsr_items.h"

#include "host/nsr_item.h"

namespace kq::host {

bool TNsrItems::AppendKey(IUnknown* item, std::string& out) {
  if (auto* own = dynamic_cast<TNsrItem*>(item)) {
    out.append(own->Id());
    return true;
  }
  Ref<INsrItem> nsr = QueryRef<INsrItem>(item);
  // An item without INsrItem leaves out as it was.
  if (nsr) out.append(nsr->NSRID());
  return static_cast<bool>(nsr);
}

bool TNsrItems::HasKey(IUnknown* item, std::string_view key) {
  if (auto* own = dynamic_cast<TNsrItem*>(item)) return own->Id() == key;
  Ref<INsrItem> nsr = QueryRef<INsrItem>(item);
  return nsr && nsr->NSRID() == key;
}

}  // namespace kq::host
