// Every interface operation of the settlement manager with the tables it
// reads and writes missing: each answers its failure (or an empty answer),
// none lets an error leave it, and the host process goes on.
#include "tests/taxmgr/tax_manager_fixture.h"

namespace kq::test {
namespace {

class MissingTables : public TaxManagerTest {
 protected:
  void SetUp() override {
    TaxManagerTest::SetUp();
    ImportStandardCast();
    Generate({"N001"});
    NewManager();
    LoadDefault();
    summary_ = manager().GetSummaryItemByNsrItem(Taxpayer("N001").get(), "201403", "1", "2013");
    ASSERT_TRUE(summary_);
    for (const char* table : {"JWRYNDSBHZB", "JWRYNDSBMXB", "JWRYNDSBSBB", "GZXJSBB", "QNYCXJJSBB"})
      Sql(std::string("DROP TABLE ") + table);
  }
  // The operation failed and said so.
  void ExpectFailed(int32_t result) {
    EXPECT_EQ(result, -1);
    EXPECT_NE(ErrorCode(), 0);
    EXPECT_NE(ErrorCode(), kErrReportFile);
  }
  // A batch that ran: every record of it failed, as its report says.
  void ExpectAllFailed(int32_t result, bool detailBatch) {
    EXPECT_EQ(result, detailBatch ? -1 : 0);
    EXPECT_NE(ReportText().find(detailBatch ? "更新失败" : "：失败"), std::string::npos) << ReportText();
  }
  Ref<IJWRYNDSBTaxSummaryItem> summary_;
};

TEST_F(MissingTables, EveryOperationAnswersItsFailureAndRaisesNothing) {
  IJWRYNDSBTaxManager& m = manager();
  Ref<IJWRYNDSBTaxDetailItems> details;
  Ref<IJWRYNDSBTaxSummaryItems> summaries;
  Ref<INsrItems> taxpayers;
  Ref<IJWRYNDSBTaxSummaryItems> batch = m.NewSummaryItems();
  batch->Add(summary_.get());
  Ref<IJWRYNDSBTaxDetailItems> rows = summary_->GetDetailItems();
  Ref<IJWRYNDSBQueryCondition> condition = m.NewQueryCondition();
  const std::vector<int32_t> days(12, 30);
  EXPECT_NO_THROW({
    EXPECT_TRUE(m.LastError());
    EXPECT_TRUE(m.NewDetailItem());
    EXPECT_TRUE(m.NewDetailItems());
    EXPECT_TRUE(m.NewSummaryItem());
    EXPECT_TRUE(m.NewSummaryItems());
    EXPECT_TRUE(condition);
    EXPECT_TRUE(m.Init());
    ExpectFailed(m.LoadDetailObjects(details, condition.get(), nullptr));
    ExpectAllFailed(m.SaveSummaryItems(rows.get(), kSaveUpdate, nullptr), true);
    ExpectFailed(m.LoadSummaryObjects(summaries, nullptr, nullptr));
    ExpectAllFailed(m.SaveSummaryItems(batch.get(), kSaveInsert, nullptr), false);
    ExpectFailed(m.LoadNoRecordNsrItems(taxpayers, "201403", nullptr));
    ExpectAllFailed(m.GenerateTaxItemsByNsr(Taxpayers({"N002"}).get(), summaries, nullptr), false);
    EXPECT_FALSE(m.GetSummaryItemByNsrItem(Taxpayer("N004").get(), "201403", "1", "2013"));
    EXPECT_NE(ErrorCode(), 0);
    EXPECT_EQ(m.ValidSDYF(), "");
    EXPECT_NE(ErrorCode(), 0);
    EXPECT_EQ(m.PrintObjects_HZ(batch.get(), nullptr), -1);
    // The exports read no table: they write what they were given.
    EXPECT_EQ(m.ExportSummaryObjects_HZ(batch.get(), dir_ / "list.xlsx"), 0) << ErrorMessage();
    EXPECT_EQ(m.ExportSingleSummaryObject(summary_.get(), dir_ / "one.xlsx", 0, nullptr), 0) << ErrorMessage();
    EXPECT_EQ(m.PrintObjects_JNGZ(summary_.get(), days, nullptr), -1);
    EXPECT_EQ(m.PrintSummaryObjects_GZXJ(summary_.get(), days, nullptr), -1);
    static_cast<void>(m.FindPriorWageItem(Taxpayer("N001").get(), rows->GetDetail(0).get()));
    EXPECT_EQ(m.PrintSummaryObjects_MSSD(summary_.get(), days, nullptr), -1);
    EXPECT_EQ(m.PrintSummaryObjects_GRSD(summary_.get(), days, nullptr), -1);
    ExpectFailed(m.LoadDetailObjectsNew(details, summary_->GetWYID(), nullptr));
    ExpectFailed(m.LoadSummaryObjectsNew(summaries, nullptr, nullptr));
    ExpectFailed(m.GenerateTaxItemsByNsrNew(Taxpayers({"N002"}).get(), summaries, nullptr));
  });
}

}  // namespace
}  // namespace kq::test
