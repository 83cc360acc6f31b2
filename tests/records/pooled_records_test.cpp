// The settlement's records take their memory from their pools.
#include <gtest/gtest.h>

#include <string>

#include "src/records/tax_detail_item.h"
#include "src/records/tax_summary_item.h"
#include "tests/base/pooled_class.h"
#include "tests/records/records_test_support.h"

namespace kq::test {
namespace {

class PooledRecords : public testing::Test {
 protected:
  static void SetUpTestSuite() { StartRecordsHost(); }
};

TEST_F(PooledRecords, DetailRowsAndSummariesTakeSlots) {
  ExpectPooled<TJWRYNDSBTaxDetailItem>([] { return MakeRef<TJWRYNDSBTaxDetailItem>(); });
  ExpectPooled<TJWRYNDSBTaxSummaryItem>([] { return MakeRef<TJWRYNDSBTaxSummaryItem>(); });
}

// A derived row larger than the slot lives in the general heap and goes
// back there, its fields whole.
class TaggedRow : public TJWRYNDSBTaxDetailItem {
 public:
  std::string note = std::string(100, 'n');
};

TEST_F(PooledRecords, ALargerDerivedRowLivesInTheHeap) {
  SlotPool& pool = PoolOf<TJWRYNDSBTaxDetailItem>();
  const size_t before = pool.SlotsInUse();
  {
    Ref<TaggedRow> row = MakeRef<TaggedRow>();
    row->SetHZID("H1");
    EXPECT_EQ(pool.SlotsInUse(), before);
    EXPECT_EQ(row->note, std::string(100, 'n'));
    EXPECT_EQ(row->GetHZID(), "H1");
  }
  EXPECT_EQ(pool.SlotsInUse(), before);
}

}  // namespace
}  // namespace kq::test
