// The detail collection: the key index, the filter by summary and RetItem.
#include <gtest/gtest.h>

#include "kq/errors.h"
#include "src/records/tax_detail_item.h"
#include "src/records/tax_detail_items.h"
#include "tests/records/records_test_support.h"

namespace kq::test {
namespace {

class DetailItems : public testing::Test {
 protected:
  static void SetUpTestSuite() { StartRecordsHost(); }

  static Ref<IJWRYNDSBTaxDetailItem> Row(const char* hzid, const char* sdxm, const char* month) {
    Ref<TJWRYNDSBTaxDetailItem> r = MakeRef<TJWRYNDSBTaxDetailItem>();
    r->SetKJYWRID(1);
    r->SetHZID(hzid);
    r->SetSDXM(sdxm);
    r->SetMXSDYF(month);
    return r;
  }

  Ref<TJWRYNDSBTaxDetailItems> rows = MakeRef<TJWRYNDSBTaxDetailItems>();
};

TEST_F(DetailItems, AddItemIndexesTheKeyPlainAddDoesNot) {
  Ref<IJWRYNDSBTaxDetailItem> a = Row("H", "0101", "201101");
  Ref<IJWRYNDSBTaxDetailItem> b = Row("H", "0101", "201102");
  EXPECT_EQ(rows->Add(a.get()), 0);
  EXPECT_EQ(rows->AddItem(b.get()), 1);
  EXPECT_EQ(rows->IndexOfUniqueID(a->GetUniqueID()), -1);
  EXPECT_EQ(rows->IndexOfUniqueID(b->GetUniqueID()), 1);
  EXPECT_EQ(rows->IndexOfUniqueID("1_h_0101_201102"), -1);  // keys are case-sensitive
  EXPECT_EQ(rows->GetDetail(1).get(), b.get());
  EXPECT_FALSE(rows->GetDetail(2));
}

TEST_F(DetailItems, SameKeyTwiceAnswersTheLastEntered) {
  Ref<IJWRYNDSBTaxDetailItem> first = Row("H", "0103", "201112");
  Ref<IJWRYNDSBTaxDetailItem> second = Row("H", "0103", "201201");  // bonus keys ignore the month
  rows->AddItem(first.get());
  rows->AddItem(Row("H", "0101", "201101").get());
  rows->AddItem(second.get());
  EXPECT_EQ(rows->IndexOfUniqueID("1_H_0103"), 2);
  // Once the last one is gone, the one entered before it answers again.
  rows->Delete(2);
  EXPECT_EQ(rows->IndexOfUniqueID("1_H_0103"), 0);
}

// The index follows every change of the list, so it never names a position
// that holds another row.
TEST_F(DetailItems, IndexFollowsDeleteExchangeSetDetailAndClear) {
  Ref<IJWRYNDSBTaxDetailItem> a = Row("H", "0101", "201101");
  Ref<IJWRYNDSBTaxDetailItem> b = Row("H", "0101", "201102");
  Ref<IJWRYNDSBTaxDetailItem> c = Row("H", "0101", "201103");
  for (auto* r : {a.get(), b.get(), c.get()}) rows->AddItem(r);

  rows->Delete(0);
  EXPECT_EQ(rows->IndexOfUniqueID(a->GetUniqueID()), -1);
  EXPECT_EQ(rows->IndexOfUniqueID(b->GetUniqueID()), 0);
  EXPECT_EQ(rows->IndexOfUniqueID(c->GetUniqueID()), 1);

  rows->Exchange(0, 1);
  EXPECT_EQ(rows->IndexOfUniqueID(b->GetUniqueID()), 1);
  EXPECT_EQ(rows->IndexOfUniqueID(c->GetUniqueID()), 0);

  rows->SetDetail(0, a.get());  // not entered with AddItem
  EXPECT_EQ(rows->IndexOfUniqueID(c->GetUniqueID()), -1);
  EXPECT_EQ(rows->IndexOfUniqueID(a->GetUniqueID()), -1);
  EXPECT_EQ(rows->IndexOfUniqueID(b->GetUniqueID()), 1);

  rows->Clear();
  EXPECT_EQ(rows->GetCount(), 0);
  EXPECT_EQ(rows->IndexOfUniqueID(b->GetUniqueID()), -1);
  rows->AddItem(c.get());
  EXPECT_EQ(rows->IndexOfUniqueID(c->GetUniqueID()), 0);
}

TEST_F(DetailItems, BadIndexesRaiseAndLeaveTheIndex) {
  Ref<IJWRYNDSBTaxDetailItem> a = Row("H", "0101", "201101");
  rows->AddItem(a.get());
  EXPECT_THROW(rows->Delete(1), IndexError);
  EXPECT_THROW(rows->Exchange(0, 3), IndexError);
  EXPECT_THROW(rows->SetDetail(-1, a.get()), IndexError);
  EXPECT_EQ(rows->IndexOfUniqueID(a->GetUniqueID()), 0);
}

TEST_F(DetailItems, FilterByHZIDWorksOnTheGivenCollection) {
  Ref<TJWRYNDSBTaxDetailItems> other = MakeRef<TJWRYNDSBTaxDetailItems>();
  for (const char* h : {"A", "B", "A", "C"}) other->AddItem(Row(h, "0101", "201101").get());
  rows->AddItem(Row("B", "0101", "201101").get());
  EXPECT_FALSE(rows->FilterByHZID(nullptr, "A"));
  EXPECT_TRUE(rows->FilterByHZID(other.get(), "A"));
  ASSERT_EQ(other->GetCount(), 2);
  EXPECT_EQ(other->GetDetail(0)->GetHZID(), "A");
  EXPECT_EQ(other->GetDetail(1)->GetHZID(), "A");
  EXPECT_EQ(rows->GetCount(), 1);
}

TEST_F(DetailItems, RetItemMatchesWageMonthsAndTheBonus) {
  Ref<IJWRYNDSBTaxDetailItem> march2011 = Row("H", "0101", "201103");
  Ref<IJWRYNDSBTaxDetailItem> march2012 = Row("H", "0101", "201203");
  Ref<IJWRYNDSBTaxDetailItem> year = Row("H", "0101", "2012");
  Ref<IJWRYNDSBTaxDetailItem> bonus = Row("H", "0103", "201112");
  for (auto* r : {march2011.get(), march2012.get(), year.get(), bonus.get()}) rows->AddItem(r);

  // The same month of any year: the first in collection order.
  EXPECT_EQ(rows->RetItem("201203", "0101").get(), march2011.get());
  // A text that is no six-character month matches only exactly.
  EXPECT_EQ(rows->RetItem("2012", "0101").get(), year.get());
  EXPECT_FALSE(rows->RetItem("03", "0101"));
  EXPECT_FALSE(rows->RetItem("201204", "0101"));
  // The bonus row is found whatever the month.
  EXPECT_EQ(rows->RetItem("209901", "0103").get(), bonus.get());
  EXPECT_FALSE(rows->RetItem("201103", "0400"));
}

}  // namespace
}  // namespace kq::test
