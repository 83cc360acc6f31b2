// The year's return items take their memory from their pool.
#include <gtest/gtest.h>

#include "host/tax_item.h"
#include "tests/base/pooled_class.h"

namespace kq::host {
namespace {

TEST(PooledTaxItem, WageAndBonusItemsTakeSlots) {
  kq::test::ExpectPooled<TTaxItem>([] {
    Ref<TTaxItem> item = MakeRef<TTaxItem>(false);
    item->SetPropTextNamed("NSRID", "N1");
    return item;
  });
  kq::test::ExpectPooled<TTaxItem>([] { return MakeRef<TTaxItem>(true); });
}

}  // namespace
}  // namespace kq::host
