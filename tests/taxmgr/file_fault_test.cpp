// The file faults of a save: for every k, the k-th file operation fails and
// what is stored agrees with what the operation said. A report that cannot
// be written fails the batch before anything is stored; a stored batch is
// never reported as failed.
#include "kq/base/faulty_files.h"
#include "tests/taxmgr/tax_manager_fixture.h"

namespace kq::test {
namespace {

class FileFaults : public TaxManagerTest {
 protected:
  void SetUp() override {
    TaxManagerTest::SetUp();
    ImportStandardCast();
  }
};

TEST_F(FileFaults, GenerationStoresExactlyWhatItSaysAtEveryFileFault) {
  bool walked = false;
  for (int k = 1; k <= 50 && !walked; ++k) {
    SCOPED_TRACE(k);
    Sql("DELETE FROM JWRYNDSBHZB");
    Sql("DELETE FROM JWRYNDSBMXB");
    NewManager();
    manager();  // made before the switch: only the generation's own file work counts
    int32_t result = 0;
    {
      FaultyFiles faulty;
      faulty.FailAt(k);
      Ref<IJWRYNDSBTaxSummaryItems> generated;
      result = manager().GenerateTaxItemsByNsrNew(Taxpayers({"N001", "N002"}).get(), generated, nullptr);
      walked = !faulty.Fired();
    }
    if (result == 0) {
      EXPECT_EQ(Summaries(), 2);
      EXPECT_EQ(DetailRows(), 26);
      EXPECT_EQ(ReportText(), "共处理2条记录：成功2条。");
      EXPECT_EQ(manager().Current().Summaries()->GetCount(), 2);
    } else {
      EXPECT_EQ(Summaries(), 0);
      EXPECT_EQ(DetailRows(), 0);
      EXPECT_NE(ErrorCode(), kErrReportFile) << ErrorMessage();
      EXPECT_NE(ErrorCode(), 0);
    }
    if (walked) {
      EXPECT_EQ(result, 0);
    }
  }
  EXPECT_TRUE(walked) << "the walk did not reach a run without a fault";
}

// The same for the detail batch alone, whose report is its outcome.
TEST_F(FileFaults, TheDetailBatchStoresExactlyWhatItSaysAtEveryFileFault) {
  Ref<IJWRYNDSBTaxSummaryItems> generated = Generate({"N001"});
  Ref<IJWRYNDSBTaxDetailItems> rows = generated->GetSummary(0)->GetDetailItems();
  bool walked = false;
  for (int k = 1; k <= 50 && !walked; ++k) {
    SCOPED_TRACE(k);
    Sql("UPDATE JWRYNDSBMXB SET YZJSE = 0");
    for (int32_t i = 0; i < rows->GetCount(); ++i) rows->GetDetail(i)->SetYZJSE(Currency::FromInt(k));
    int32_t result = 0;
    {
      FaultyFiles faulty;
      faulty.FailAt(k);
      result = manager().SaveSummaryItems(rows.get(), kSaveUpdate, nullptr);
      walked = !faulty.Fired();
    }
    const int64_t changed = Count("SELECT COUNT(*) FROM JWRYNDSBMXB WHERE YZJSE <> 0");
    if (result == 0) {
      EXPECT_EQ(changed, 13);
      EXPECT_EQ(ReportText(), "共处理13条记录：更新成功13条。");
    } else {
      EXPECT_EQ(changed, 0);
      EXPECT_NE(ErrorCode(), kErrReportFile) << ErrorMessage();
    }
    if (walked) {
      EXPECT_EQ(result, 0);
    }
  }
  EXPECT_TRUE(walked);
}

}  // namespace
}  // namespace kq::test
