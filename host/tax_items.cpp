/*
 * Gives the indexed list the text key of an item and the hash that places that key in its index.
 * An item of the host's own class answers from itself; another class is read through its
 * interface.
 */
#include "host/tax_items.h"

#include <algorithm>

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

namespace {

// The period "yyyymmdd_yyyymmdd" that ends a key.
constexpr size_t kPeriod = 17;

bool Digits(std::string_view text) {
  return std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

}  // namespace

// Works on the text alone, so equal keys hash equal. A period starting 202312 adds 2023 * 12 + 12
// = 24288 and one starting 202401 adds 24289, so December and January stay neighbours. A key
// without such a period is hashed whole.
uint32_t TTaxItems::KeyHash(std::string_view key) const {
  if (key.size() <= kPeriod) return KeyIndex::Hash(key);
  const std::string_view period = key.substr(key.size() - kPeriod);
  if (period[8] != '_' || !Digits(period.substr(0, 6))) return KeyIndex::Hash(key);
  const uint32_t year = static_cast<uint32_t>((period[0] - '0') * 1000 + (period[1] - '0') * 100 +
                                              (period[2] - '0') * 10 + (period[3] - '0'));
  const uint32_t month = static_cast<uint32_t>((period[4] - '0') * 10 + (period[5] - '0'));
  return KeyIndex::Hash(key.substr(0, key.size() - kPeriod)) + year * 12 + month;
}

}  // namespace kq::host
