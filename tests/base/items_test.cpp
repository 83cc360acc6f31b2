/*
 * Exercises a list of reference-counted objects through its reference counts and its change
 * callback. The fixture holds one reference to each of two records, so a count above 1 shows what
 * the list holds. A test that needs notifications calls Watch first, and Record then appends each
 * change to the fixture's vector for later checks.
 */
#include "kq/base/items.h"

#include <gtest/gtest.h>

#include <vector>

#include "kq/errors.h"
#include "tests/base/test_records.h"

namespace kq {
namespace {

struct Change {
  IUnknown* item;
  ListChange change;
};

void Record(void* context, IUnknown* item, ListChange change) {
  // The context is the address given in Watch, so it must point to a vector of Change that
  // outlives the notifications.
  static_cast<std::vector<Change>*>(context)->push_back({item, change});
}

class ItemsTest : public ::testing::Test {
 protected:
  Ref<TItems> items = MakeRef<TItems>();
  Ref<test::TPayRecord> a = MakeRef<test::TPayRecord>();
  Ref<test::TPayRecord> b = MakeRef<test::TPayRecord>();
  std::vector<Change> changes;

  // The conversion goes through IBusinessObject so that it takes one fixed path to IUnknown; the
  // tests compare these pointers by address.
  IUnknown* A() { return static_cast<IBusinessObject*>(a.get()); }
  IUnknown* B() { return static_cast<IBusinessObject*>(b.get()); }
  void Watch() { items->SetOnNotify({&Record, &changes}); }
};

TEST_F(ItemsTest, AddHoldsReferencesAndNullEntries) {
  EXPECT_EQ(items->Add(A()), 0);
  EXPECT_EQ(items->Add(nullptr), 1);
  EXPECT_EQ(items->GetCount(), 2);
  EXPECT_EQ(a->GetRefCount(), 2);
  EXPECT_EQ(items->GetItem(0).get(), A());
  EXPECT_FALSE(items->GetItem(1)) << "a null entry yields null";
  // Reading outside the range gives null, just as a null entry does, whereas changing an entry
  // there raises IndexError.
  EXPECT_FALSE(items->GetItem(2));
  EXPECT_FALSE(items->GetItem(-1));
  EXPECT_TRUE(items->ItemAs<IBusinessObject>(0));

  items.reset();
  EXPECT_EQ(a->GetRefCount(), 1) << "destroying the collection releases its entries";
}

TEST_F(ItemsTest, NotifiesInsertionsAndDeletions) {
  Watch();
  EXPECT_EQ(items->GetOnNotify().fn, &Record);
  items->Clear();
  EXPECT_TRUE(changes.empty()) << "clearing an empty collection calls nothing";

  items->Add(A());
  items->Add(B());
  items->Clear();
  EXPECT_EQ(items->GetCount(), 0);
  ASSERT_EQ(changes.size(), 4u);
  EXPECT_EQ(changes[0].change, ListChange::Added);
  EXPECT_EQ(changes[1].item, B());
  EXPECT_EQ(changes[2].change, ListChange::Deleted);
  EXPECT_EQ(changes[3].change, ListChange::Deleted);
  EXPECT_EQ(a->GetRefCount(), 1);
  EXPECT_EQ(b->GetRefCount(), 1);
}

TEST_F(ItemsTest, SetDeleteExchangeNeedValidIndexes) {
  items->Add(A());
  items->Add(B());
  items->Exchange(0, 1);
  EXPECT_EQ(items->GetItem(0).get(), B());
  items->SetItem(0, A());
  EXPECT_EQ(b->GetRefCount(), 1);
  // After the exchange the list is b, a; setting entry 0 makes it a, a. The fixture's reference
  // and two entries give 3, and b is back to the fixture's 1.
  EXPECT_EQ(a->GetRefCount(), 3);
  items->Delete(1);
  EXPECT_EQ(items->GetCount(), 1);
  items->ReservedOp();
  EXPECT_EQ(items->GetCount(), 1);

  try {
    items->Delete(5);
    FAIL();
  } catch (const IndexError& e) {
    EXPECT_STREQ(e.what(), "List index out of bounds (5)");
  }
  // One entry is left, so index 1 is just past the end: SetItem replaces and does not append.
  EXPECT_THROW(items->SetItem(1, A()), IndexError);
  EXPECT_THROW(items->Exchange(0, -1), IndexError);
  EXPECT_EQ(items->GetCount(), 1);
}

}  // namespace
}  // namespace kq
