// The declared flag of the settlement data manager from the real register:
// both loaders and GetSummaryItemByNsrItem carry it, and the summary
// batch's guards then refuse to change a declared settlement.
#include <gtest/gtest.h>

#include "tests/declare/declare_fixture.h"

namespace kq::test {
namespace {

class DeclaredFlag : public DeclareTest {
 protected:
  // The settlements of 201403, declared (locked for sending) when asked.
  void SetUp() override {
    DeclareTest::SetUp();
    SettleStandardMonth();
    ASSERT_EQ(declare().GenerateDeclareInfo("201403", nullptr), 0) << DeclareMessage();
  }
  void DeclareAnnual() {
    Ref<IJWRYNDSBDeclareInfo> annual = Stored("201403", "1");
    ASSERT_TRUE(annual);
    ASSERT_TRUE(declare().LockSBB(annual.get(), TJWRYNDSBDeclareManager::kNetDeclareMode).ok());
    ASSERT_EQ(Stored("201403", "1")->GetSBBZ(), 2);
  }
  static int Declared(IJWRYNDSBTaxSummaryItems* summaries) {
    int n = 0;
    for (int32_t i = 0; i < summaries->GetCount(); ++i) n += summaries->GetSummary(i)->GetIsDeclared() ? 1 : 0;
    return n;
  }
  Ref<IJWRYNDSBTaxSummaryItems> LoadNew() {
    Ref<IJWRYNDSBTaxSummaryItems> summaries;
    Ref<IJWRYNDSBQueryCondition> condition = manager().NewQueryCondition();
    condition->SetQSRQ("201403");
    condition->SetZZRQ("201403");
    EXPECT_EQ(manager().LoadSummaryObjectsNew(summaries, condition.get(), nullptr), 0) << ErrorMessage();
    return summaries;
  }
};

TEST_F(DeclaredFlag, OnlyADeclarationWithSBBZ2MarksItsMonthAndCategory) {
  // Generated but not sent (SBBZ 0): not declared.
  EXPECT_EQ(Declared(LoadDefault().get()), 0);
  EXPECT_EQ(Declared(LoadNew().get()), 0);

  DeclareAnnual();
  Ref<IJWRYNDSBTaxSummaryItems> loaded = LoadDefault();
  ASSERT_EQ(loaded->GetCount(), 2);
  EXPECT_EQ(Declared(loaded.get()), 2);
  EXPECT_EQ(Declared(LoadNew().get()), 2);
  Ref<IJWRYNDSBTaxSummaryItem> single = manager().GetSummaryItemByNsrItem(Taxpayer("N001").get(), "201403", "1", "2013");
  ASSERT_TRUE(single);
  EXPECT_TRUE(single->GetIsDeclared());
  // The other category of the month has its own declaration (not sent).
  Ref<IJWRYNDSBTaxSummaryItem> other = manager().GetSummaryItemByNsrItem(Taxpayer("N004").get(), "201403", "2", "2014");
  ASSERT_TRUE(other);
  EXPECT_FALSE(other->GetIsDeclared());

  // Returned to "未申报" (a failed send): editable again.
  ASSERT_TRUE(declare().CancelSBFKBZ(Stored("201403", "1").get()).ok());
  EXPECT_EQ(Declared(LoadDefault().get()), 0);
}

TEST_F(DeclaredFlag, ADeclaredSettlementCannotBeUpdatedOrDeleted) {
  DeclareAnnual();
  Ref<IJWRYNDSBTaxSummaryItems> loaded = LoadDefault();
  Ref<IJWRYNDSBTaxSummaryItem> alice = loaded->GetSummary(0);
  ASSERT_EQ(alice->GetTaxpayer()->NSRID(), "N001");
  alice->SetJNWFWDW1("changed");
  Ref<IJWRYNDSBTaxSummaryItems> batch = manager().NewSummaryItems();
  batch->Add(alice.get());
  const std::string declared = "纳税人【Alice O'Brien】年度清算【2014年03月】已申报。";

  ASSERT_EQ(manager().SaveSummaryItems(batch.get(), kSaveUpdate, nullptr), 0) << ErrorMessage();
  EXPECT_EQ(ReportText(), "共处理1条记录：失败1条。\r\n其中：\r\n" + declared + "\r\n");
  EXPECT_EQ(Count("SELECT COUNT(*) FROM JWRYNDSBHZB WHERE JNWFWDW1 = 'changed'"), 0);

  ASSERT_EQ(manager().SaveSummaryItems(batch.get(), kSaveDelete, nullptr), 0) << ErrorMessage();
  EXPECT_EQ(ReportText(), "共处理1条记录：失败1条。\r\n其中：\r\n" + declared + "\r\n");
  EXPECT_EQ(Count("SELECT COUNT(*) FROM JWRYNDSBHZB"), 2);
  EXPECT_EQ(Count("SELECT COUNT(*) FROM JWRYNDSBMXB"), 26);
}

TEST_F(DeclaredFlag, ADeclarationListThatCannotBeReadFailsTheLoad) {
  DeclareAnnual();
  Sql("ALTER TABLE JWRYNDSBSBB RENAME TO JWRYNDSBSBB_OLD");
  Ref<IJWRYNDSBTaxSummaryItems> summaries;
  EXPECT_EQ(manager().LoadSummaryObjects(summaries, nullptr, nullptr), -1);
  EXPECT_EQ(ErrorCode(), kErrCaught);
  EXPECT_NE(ErrorMessage().find("加载申报反馈信息失败！"), std::string::npos) << ErrorMessage();
}

}  // namespace
}  // namespace kq::test
