#include "host/nsr_items.h"

namespace kq::host {

std::string TNsrItems::KeyOf(IUnknown* item) {
  Ref<INsrItem> nsr = QueryRef<INsrItem>(item);
  return nsr ? nsr->NSRID() : std::string();
}

}  // namespace kq::host
