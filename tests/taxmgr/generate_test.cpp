// Generation of a year's settlements, and one taxpayer's settlement fetched
// from the caches or built without saving.
#include "kq/base/format.h"
#include "src/frame/services.h"
#include "tests/taxmgr/tax_manager_fixture.h"

namespace kq::test {
namespace {

class Generation : public TaxManagerTest {
 protected:
  void SetUp() override {
    TaxManagerTest::SetUp();
    ImportStandardCast();
  }
};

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
  for (int32_t i = 0; i < 12; ++i) {
    Ref<IJWRYNDSBTaxDetailItem> row = s->GetRow(i);
    ASSERT_TRUE(row) << i;
    EXPECT_EQ(row->GetMXSDYF(), Format("2013%02d", i + 1));
    EXPECT_TRUE(row->GetIsExistGZXJ());
    EXPECT_EQ(row->GetHZID(), s->GetWYID());
  }
  EXPECT_EQ(s->GetRow(12)->GetMXSDYF(), "201302");  // the bonus return's month
  EXPECT_FALSE(s->GetRow(13));
  EXPECT_FALSE(s->GetRow(-1));
  EXPECT_EQ(Summaries(), 1);
  EXPECT_EQ(DetailRows(), 13);
  EXPECT_EQ(ReportText(), "共处理1条记录：成功1条。");
}


TEST_F(Generation, GeneratingTwiceInOneMonthWritesNothingTheSecondTime) {
  Generate({"N001", "N002"});
  const host::DBResult before = Rows("SELECT * FROM JWRYNDSBMXB ORDER BY HZID, SDXM, MXSDYF");
  NewManager();  // a new run of the host
  Ref<IJWRYNDSBTaxSummaryItems> again = Generate({"N001", "N002"});
  EXPECT_EQ(again->GetCount(), 2);
  EXPECT_EQ(ReportText(), "共处理2条记录：成功2条。");
  EXPECT_EQ(Summaries(), 2);
  const host::DBResult after = Rows("SELECT * FROM JWRYNDSBMXB ORDER BY HZID, SDXM, MXSDYF");
  ASSERT_EQ(after.rows.size(), before.rows.size());
  for (size_t i = 0; i < after.rows.size(); ++i)
    for (size_t c = 0; c < after.rows[i].size(); ++c) EXPECT_EQ(after.rows[i][c].text, before.rows[i][c].text);
  // The same in the older form.
  NewManager();
  LoadDefault();
  Ref<IJWRYNDSBTaxSummaryItems> older;
  EXPECT_EQ(manager().GenerateTaxItemsByNsr(Taxpayers({"N001"}).get(), older, nullptr), 0);
  EXPECT_EQ(ReportText(), "共处理1条记录：成功1条。");
  EXPECT_EQ(Summaries(), 2);
  EXPECT_EQ(DetailRows(), 26);
}

TEST_F(Generation, ADuplicateFromAnEarlierMonthFailsForThatTaxpayerOnly) {
  StartAt("201402");
  Generate({"N001"});
  StartAt("201403");
  Ref<IJWRYNDSBTaxSummaryItems> generated = Generate({"N001", "N002"});
  EXPECT_EQ(generated->GetCount(), 2);
  EXPECT_EQ(ReportText(),
            "共处理2条记录：成功1条，失败1条。\r\n其中：\r\n"
            "纳税人【Alice O'Brien】已在【2014年02月】填写过【2013】年度的【年度清算】数据。\r\n");
  EXPECT_EQ(Summaries(), 2);
  EXPECT_EQ(Count("SELECT COUNT(*) FROM JWRYNDSBHZB WHERE SDYF = '201402'"), 1);
  // The generated collection is the current summaries, the refused one too.
  EXPECT_EQ(manager().Current().Summaries().get(), generated.get());
}

TEST_F(Generation, TheOlderFormNeedsTheCachesOfADefaultLoad) {
  Ref<IJWRYNDSBTaxSummaryItems> generated;
  EXPECT_EQ(manager().GenerateTaxItemsByNsr(Taxpayers({"N001"}).get(), generated, nullptr), -1);
  EXPECT_EQ(ErrorCode(), kErrCaught);
  EXPECT_EQ(ErrorMessage().rfind("[TJWRYNDSBTaxManager.GenerateTaxItemsByNsr]", 0), 0u) << ErrorMessage();
  EXPECT_EQ(Summaries(), 0);
  // After a load it works, and takes the rows from the loaded prior data.
  LoadDefault();
  ASSERT_EQ(manager().GenerateTaxItemsByNsr(Taxpayers({"N001"}).get(), generated, nullptr), 0);
  Ref<IJWRYNDSBTaxDetailItem> march = generated->GetSummary(0)->GetRow(2);
  EXPECT_EQ(march->GetPropTextByName("JNSDJNZF"), "30000.00");
  EXPECT_EQ(march->GetPropTextByName("YNSE"), "0.00");  // the older form computes nothing
  EXPECT_EQ(DetailRows(), 13);
}

// The newer load reads each summary's own prior data only: it leaves no
// prior data behind that an older generation could take for every taxpayer's.
TEST_F(Generation, TheNewerLoadGivesTheOlderFormNoPriorData) {
  Generate({"N002"});
  NewManager();
  Ref<IJWRYNDSBTaxSummaryItems> loaded;
  ASSERT_EQ(manager().LoadSummaryObjectsNew(loaded, nullptr, nullptr), 0);
  EXPECT_EQ(manager().Current().Summaries().get(), loaded.get());
  EXPECT_FALSE(manager().Current().PriorWage());
  EXPECT_FALSE(manager().Current().PriorBonus());
  EXPECT_FALSE(manager().Current().Details());
  Ref<IJWRYNDSBTaxSummaryItems> generated;
  EXPECT_EQ(manager().GenerateTaxItemsByNsr(Taxpayers({"N001"}).get(), generated, nullptr), -1);
  EXPECT_NE(ErrorMessage().find("没有加载当期数据"), std::string::npos) << ErrorMessage();
  EXPECT_EQ(Summaries(), 1);
  // After a bulk load the older form stores N001's wages.
  LoadDefault();
  ASSERT_EQ(manager().GenerateTaxItemsByNsr(Taxpayers({"N001"}).get(), generated, nullptr), 0);
  EXPECT_EQ(Count("SELECT COUNT(*) FROM JWRYNDSBMXB A, JWRYNDSBHZB B WHERE A.HZID = B.WYID AND "
                  "B.NSRID = 'N001' AND A.MXSDYF = '201303' AND A.JNSDJNZF = 30000"),
            1);
}

TEST_F(Generation, TheNewerFormComputesTheMonthlyRows) {
  Ref<IJWRYNDSBTaxSummaryItem> s = Generate({"N001"})->GetSummary(0);
  Ref<IJWRYNDSBTaxDetailItem> march = s->GetRow(2);
  // 30000 less 1000 housing and 4800 standard deduction: 24200 at 25 % less 1005.
  EXPECT_EQ(march->GetPropTextByName("YNSSDE"), "24200.00");
  EXPECT_EQ(march->GetPropTextByName("YNSE"), "5045.00");
  EXPECT_EQ(Count("SELECT COUNT(*) FROM JWRYNDSBMXB WHERE MXSDYF = '201303' AND YNSE = 5045"), 1);
}

// A summary whose row tax cannot be computed is not stored as if it were
// right: the batch reports it with the formula's reason, the others are
// saved, and once the return is mended the next generation stores it.
TEST_F(Generation, ASummaryWhoseRowTaxCannotBeComputedIsRefusedWithTheReason) {
  struct Case {
    const char* name;
    const char* change;  // of N005's wage return of June 2013 (5000, the employee bearing the tax)
    const char* reason;
  };
  const Case cases[] = {
      // Income past the range of an amount: the formula's error.
      {"range", "JNSDJNZF = 922337203685477, JNSDJWZF = 922337203685477",
       "[TJWRYNDSBTaxDetailItem.CalcTax_HS]计算结果超出金额的范围"},
      // A tax-burden mode the dictionary does not know: no formula.
      {"mode", "SKFDFS = 7", "找不到对应的计算公式，请检查！"},
  };
  Import(host::ImportKind::Taxpayers, "NSRID,XM,ZZLX,ZZHM,GJ,ZTBH\nN005,Olga Berg,2,P005,752,0\n");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Sql("DELETE FROM JWRYNDSBHZB");
    Sql("DELETE FROM JWRYNDSBMXB");
    NewManager();
    Import(host::ImportKind::Wages, "NSRID,SDYF,SRE,JNSDJNZF,SKFDFS\nN005,201306,5000,5000,0\n");
    Sql(std::string("UPDATE GZXJSBB SET ") + c.change + " WHERE NSRID = 'N005'");
    Ref<IJWRYNDSBTaxSummaryItems> generated = Generate({"N001", "N005"});
    ASSERT_EQ(generated->GetCount(), 2);
    const std::string report = ReportText();
    EXPECT_EQ(report.rfind("共处理2条记录：成功1条，失败1条。\r\n其中：\r\n纳税人【Olga Berg】所得月份【201306】的税款无法计算：" +
                               std::string(c.reason), 0), 0u) << report;
    EXPECT_EQ(Count("SELECT COUNT(*) FROM JWRYNDSBHZB WHERE NSRID = 'N005'"), 0);
    EXPECT_EQ(Summaries(), 1);
    EXPECT_EQ(DetailRows(), 13);
    // The refused summary is handed back, but not taken as stored.
    EXPECT_EQ(manager().Current().Summaries()->GetCount(), 1);
    EXPECT_EQ(manager().Current().Summaries()->GetSummary(0)->GetTaxpayer()->NSRID(), "N001");

    // Mended, the same manager stores it.
    Sql("UPDATE GZXJSBB SET SKFDFS = 0, JNSDJNZF = 5000, JNSDJWZF = 0 WHERE NSRID = 'N005'");
    Ref<IJWRYNDSBTaxSummaryItems> again;
    ASSERT_EQ(manager().GenerateTaxItemsByNsrNew(Taxpayers({"N005"}).get(), again, nullptr), 0) << ErrorMessage();
    EXPECT_EQ(ReportText(), "共处理1条记录：成功1条。");
    EXPECT_EQ(Count("SELECT COUNT(*) FROM JWRYNDSBMXB A, JWRYNDSBHZB B WHERE A.HZID = B.WYID AND B.NSRID = 'N005'"),
              13);
  }
}

TEST_F(Generation, NoTaxpayersSavesNothingAndKeepsTheCache) {
  LoadDefault();
  Ref<IJWRYNDSBTaxSummaryItems> cache = manager().Current().Summaries();
  Ref<IJWRYNDSBTaxSummaryItems> generated;
  EXPECT_EQ(manager().GenerateTaxItemsByNsrNew(Taxpayers({}).get(), generated, nullptr), 0);
  EXPECT_EQ(generated->GetCount(), 0);
  EXPECT_EQ(manager().Current().Summaries().get(), cache.get());
  EXPECT_EQ(Summaries(), 0);
}

TEST_F(Generation, OneSummaryFromTheCacheIsACopy) {
  Generate({"N001"});
  Ref<IJWRYNDSBTaxSummaryItem> copy = manager().GetSummaryItemByNsrItem(Taxpayer("N001").get(), "201403", "1", "2013");
  ASSERT_TRUE(copy);
  Ref<IJWRYNDSBTaxSummaryItem> cached = manager().Current().Summaries()->GetSummary(0);
  EXPECT_NE(copy.get(), cached.get());
  EXPECT_EQ(copy->GetWYID(), cached->GetWYID());
  copy->GetRow(0)->SetPropTextByName("ZFBT", "1");
  copy->SetJNWFWDW1("changed");
  EXPECT_EQ(cached->GetRow(0)->GetPropTextByName("ZFBT"), "1000.00");
  EXPECT_EQ(cached->GetJNWFWDW1(), "");
}

TEST_F(Generation, OneSummaryIsRefusedForATaxpayerWhoDoesNotQualify) {
  LoadDefault();
  EXPECT_FALSE(manager().GetSummaryItemByNsrItem(Taxpayer("N003").get(), "201403", "1", "2013"));
  EXPECT_FALSE(manager().GetSummaryItemByNsrItem(nullptr, "201403", "1", "2013"));
}

TEST_F(Generation, OneSummaryNeedsTheCurrentSummaries) {
  EXPECT_FALSE(manager().GetSummaryItemByNsrItem(Taxpayer("N001").get(), "201403", "1", "2013"));
  EXPECT_EQ(ErrorCode(), kErrCaught);
  EXPECT_EQ(ErrorMessage().rfind("[TJWRYNDSBTaxManager.GetSummaryItemByNsrItem]", 0), 0u) << ErrorMessage();
}

TEST_F(Generation, ABuiltSummaryWithoutWageDataHasEmptyTemporaryRows) {
  LoadDefault();
  Ref<IJWRYNDSBTaxSummaryItem> s = manager().GetSummaryItemByNsrItem(Taxpayer("N004").get(), "201403", "1", "2013");
  ASSERT_TRUE(s);
  EXPECT_FALSE(s->GetWYID().empty());
  EXPECT_EQ(s->GetPropTextByName("ZZRQ"), "2013-12-31");
  ASSERT_EQ(s->GetDetailItems()->GetCount(), 13);
  for (int32_t i = 0; i <= 12; ++i) {
    Ref<IJWRYNDSBTaxDetailItem> row = s->GetRow(i);
    ASSERT_TRUE(row) << i;
    EXPECT_TRUE(row->GetIsTemp());
    EXPECT_FALSE(row->GetIsExistGZXJ());
    EXPECT_EQ(row->GetXHBS(), i);
  }
  EXPECT_EQ(s->GetRow(12)->GetMXSDYF(), "201312");
  EXPECT_EQ(Summaries(), 0);  // built, not saved
}

TEST_F(Generation, ABuiltSummaryTakesTheTaxpayersReturnsOfTheYear) {
  LoadDefault();
  Ref<IJWRYNDSBTaxSummaryItem> s = manager().GetSummaryItemByNsrItem(Taxpayer("N001").get(), "201403", "1", "2013");
  ASSERT_TRUE(s);
  EXPECT_EQ(s->GetWageItems()->GetCount(), 12);
  ASSERT_TRUE(s->GetBonusItem());
  EXPECT_EQ(s->GetBonusItem()->SDYF(), "201302");
  EXPECT_EQ(s->GetRow(5)->GetPropTextByName("JNSDJNZF"), "30000.00");
  EXPECT_TRUE(s->GetRow(5)->GetIsExistGZXJ());
  EXPECT_TRUE(s->GetRow(12)->GetIsExistGZXJ());
  EXPECT_EQ(s->GetRow(12)->GetPropTextByName("JNSDJNZF"), "60000.00");
}

TEST_F(Generation, AStoredSummaryIsBuiltWithItsStoredRows) {
  const std::string wyid = Generate({"N001"})->GetSummary(0)->GetWYID();
  StartAt("201404");  // its month is not the current one: not cached
  LoadDefault();
  Ref<IJWRYNDSBTaxSummaryItem> s = manager().GetSummaryItemByNsrItem(Taxpayer("N001").get(), "201403", "1", "2013");
  ASSERT_TRUE(s);
  EXPECT_EQ(s->GetWYID(), wyid);
  EXPECT_EQ(s->GetDetailItems()->GetCount(), 13);
  // The table keeps no sequence marker: the rows are there but not by index.
  EXPECT_FALSE(s->GetRow(0));
  EXPECT_EQ(s->GetDetailItems()->GetDetail(0)->GetXHBS(), -1);
}

// A summary that cannot be read whole is no answer: null, with the reason in
// LastError. The statements of one built summary: the stored summary, the
// wage returns, the bonus returns, the stored rows.
TEST_F(Generation, ABuiltSummaryThatCannotBeReadIsNullWithTheReason) {
  Generate({"N001"});
  struct Case {
    const char* nsrid;  // N001 is stored, N002 is not
    int k;              // the statement that fails; 0: a stored row holds no amount
    int32_t code;
    const char* message;
  } cases[] = {
      {"N002", 1, kErrDatabase, "执行数据库操作失败，请联系服务商。"},
      {"N002", 2, kErrDatabase, "执行数据库操作失败，请联系服务商。"},
      {"N002", 3, kErrDatabase, "执行数据库操作失败，请联系服务商。"},
      {"N001", 4, kErrBusiness, "未查询到对应的明细数据。"},
      {"N001", 0, kErrCaught, "[TJWRYNDSBTaxManager.GetItemByDBQueryDetail]"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.k) + c.nsrid);
    Ref<INsrItem> taxpayer = Taxpayer(c.nsrid);
    if (c.k == 0) Sql("UPDATE JWRYNDSBMXB SET SRE = 'x' WHERE MXSDYF = '201305'");
    parts().db->FailStatementAt(c.k);
    EXPECT_FALSE(manager().GenerateTempItem(taxpayer.get(), "201403", "1", "2013"));
    parts().db->FailStatementAt(0);
    EXPECT_EQ(ErrorCode(), c.code);
    EXPECT_EQ(ErrorMessage().rfind(c.message, 0), 0u) << ErrorMessage();
  }
}

}  // namespace
}  // namespace kq::test

namespace kq::test {
namespace {

TEST_F(Generation, TheLoadedCollectionHandedInIsKeptAsTheCurrentSummaries) {
  Generate({"N001"});
  NewManager();
  Ref<IJWRYNDSBTaxSummaryItems> list = LoadDefault();  // the current summaries themselves
  Ref<IJWRYNDSBTaxSummaryItems> loaded = list;
  ASSERT_EQ(manager().GenerateTaxItemsByNsrNew(Taxpayers({"N001", "N002"}).get(), list, nullptr), 0);
  EXPECT_NE(list.get(), loaded.get());
  EXPECT_EQ(loaded->GetCount(), 2);  // N001 as loaded, N002 joined it when it was saved
  EXPECT_EQ(list->GetCount(), 2);
  EXPECT_EQ(ReportText(), "共处理2条记录：成功2条。");
  EXPECT_EQ(Summaries(), 2);  // N002 is written, N001 stays as it was
  EXPECT_EQ(DetailRows(), 26);
}

}  // namespace
}  // namespace kq::test
