// The records that loaders fill by the hundred thousand keep a typed store
// for every amount, text and integer property, so that QueryColumns::WriteRow
// copies their cells straight in rather than cell by cell.
#include <gtest/gtest.h>

#include "kq/base/business_object.h"
#include "src/records/tax_detail_item.h"
#include "tests/records/records_test_support.h"

namespace kq {
namespace {

// The writable properties of kinds with a typed store that have none.
std::string WithoutTypedStore(const PropList& props) {
  std::string missing;
  for (int32_t p = 0; p < props.Count(); ++p) {
    const PropDescriptor& d = props[p];
    if (!d.writable || !d.set) continue;
    const bool has = d.kind == PropKind::Currency ? static_cast<bool>(d.setAmount)
                     : d.kind == PropKind::Text   ? static_cast<bool>(d.setText)
                     : d.kind == PropKind::Integer ? static_cast<bool>(d.setInteger)
                                                   : true;
    if (!has) missing += d.name + " ";
  }
  return missing;
}

TEST(TypedStores, EveryAmountTextAndIntegerOfADetailRowHasOne) {
  EXPECT_EQ(WithoutTypedStore(TJWRYNDSBTaxDetailItem::ClassProps()), "");
}

// Every amount reads typed as get gives it, of four bytes and of eight.
TEST(TypedStores, EveryAmountOfADetailRowReadsTypedAsGetGivesIt) {
  test::StartRecordsHost();  // a new row takes the donation kind's default
  Ref<TJWRYNDSBTaxDetailItem> row = MakeRef<TJWRYNDSBTaxDetailItem>();
  const PropList& props = row->Props();
  // Powers of -3, kept below 10^15 so that they never overflow.
  int64_t raw = 1;
  for (int32_t p = 0; p < props.Count(); ++p)
    if (props[p].kind == PropKind::Currency && props[p].setAmount) {
      raw = raw * -3 % 1000000000000007;
      props[p].setAmount(*row, Currency::FromRaw(raw));
    }
  for (int32_t p = 0; p < props.Count(); ++p) {
    const PropDescriptor& d = props[p];
    if (d.kind != PropKind::Currency) continue;
    ASSERT_TRUE(d.getAmount) << d.name;
    EXPECT_EQ(d.getAmount(*row), std::get<Currency>(d.get(*row))) << d.name;
  }
}

}  // namespace
}  // namespace kq
