// Generation of a year's settlements, and one taxpayer's settlement fetched
// from the caches or built without saving.
#include "src/frame/format.h"
#include "src/frame/services.h"
#include "tests/taxmgr/tax_manager_fixture.h"

namespace kq::test {
namespace {

class Generation : public TaxManagerTest {
 protected:
  // The base SetUp comes first, since it starts the host that the import writes to.
  void SetUp() override {
    TaxManagerTest::SetUp();
    ImportStandardCast();
  }
  int64_t Summaries() { return Count("SELECT COUNT(*) FROM JWRYNDSBHZB"); }
  int64_t DetailRows() { return Count("SELECT COUNT(*) FROM JWRYNDSBMXB"); }
};

// With 201403 as the current month the settled year is 2013. N001 has twelve wage months and one
// bonus return, which makes the 13 detail rows.
TEST_F(Generation, AGeneratedSummarySettlesTheYearBeforeTheCurrentMonth) {
  Ref<IJWRYNDSBTaxSummaryItems> generated = Generate({"N001"});
  ASSERT_EQ(generated->GetCount(), 1);
  Ref<IJWRYNDSBTaxSummaryItem> s = generated->GetSummary(0);
  EXPECT_EQ(s->GetSDYF(), "201403");
  EXPECT_EQ(s->GetBBLB(), "1");
  EXPECT_EQ(s->GetPropTextByName("QSRQ"), "2013-01-01");
  EXPECT_EQ(s->GetPropTextByName("ZZRQ"), "2013-12-31");
  EXPECT_EQ(s->GetSBND(), "2013");
  EXPECT_FALSE(s->GetWYID().empty());
  // Rows 0 to 11 are the wage months in order, so index 0 is "201301"; each points back to its
  // summary through HZID.
  for (int32_t i = 0; i < 12; ++i) {
    Ref<IJWRYNDSBTaxDetailItem> row = s->GetRow(i);
    ASSERT_TRUE(row) << i;
    EXPECT_EQ(row->GetMXSDYF(), Format("2013%02d", i + 1));
    EXPECT_TRUE(row->GetIsExistGZXJ());
    EXPECT_EQ(row->GetHZID(), s->GetWYID());
  }
  EXPECT_EQ(s->GetRow(12)->GetMXSDYF(), "201302");  // the bonus return's month
  // Indexes just outside 0 to 12 give an empty Ref.
  EXPECT_FALSE(s->GetRow(13));
  EXPECT_FALSE(s->GetRow(-1));
  EXPECT_EQ(Summaries(), 1);
  EXPECT_EQ(DetailRows(), 13);
  // ReportText also expects the code kErrReportFile, so a fully successful run reports through
  // LastError too.
  EXPECT_EQ(ReportText(), "共处理1条记录：成功1条。");
}

}  // namespace
}  // namespace kq::test
