// Loading summaries (both forms), their rows and the caches, the declared
// flag, the taxpayers without a settlement and the months with data.
#include <algorithm>

#include "src/frame/services.h"
#include "tests/taxmgr/tax_manager_fixture.h"

namespace kq::test {
namespace {

// Checks what the manager's loads return and what they leave in its caches, against a database
// holding the standard cast of taxpayers. A test usually generates settlements for chosen
// taxpayers, replaces the manager so that nothing loaded before is in play, then loads and
// compares the returned list with what Current() holds. Rows that generation would not give are
// inserted with plain SQL, and one test arms a failing statement.
class Loading : public TaxManagerTest {
 protected:
  void SetUp() override {
    TaxManagerTest::SetUp();
    ImportStandardCast();
  }

  Ref<IJWRYNDSBTaxSummaryItems> Load(IJWRYNDSBQueryCondition* condition, bool newer = false) {
    // Starts null at each call, so the list handed back can only be what this load put there. The
    // check below does not stop the test, and callers use the result at once.
    Ref<IJWRYNDSBTaxSummaryItems> summaries;
    const int32_t r = newer ? manager().LoadSummaryObjectsNew(summaries, condition, nullptr)
                            : manager().LoadSummaryObjects(summaries, condition, nullptr);
    EXPECT_EQ(r, 0) << ErrorMessage();
    return summaries;
  }
  Ref<IJWRYNDSBQueryCondition> ByName(const std::string& xm) {
    Ref<IJWRYNDSBQueryCondition> c = manager().NewQueryCondition();
    c->SetXM(xm);
    return c;
  }
  std::vector<std::string> Names(IJWRYNDSBTaxSummaryItems* summaries) {
    std::vector<std::string> names;
    for (int32_t i = 0; i < summaries->GetCount(); ++i) {
      Ref<INsrItem> t = summaries->GetSummary(i)->GetTaxpayer();
      // The dash keeps the place of a summary without a taxpayer, so positions still match those
      // of the list.
      names.push_back(t ? t->XM() : "-");
    }
    return names;
  }
};

TEST_F(Loading, BothFormsLoadTheMonthsSummariesWithTheirRowsInNameOrder) {
  Generate({"N002", "N001", "N004"});
  for (bool newer : {false, true}) {
    NewManager();
    Ref<IJWRYNDSBTaxSummaryItems> summaries = Load(nullptr, newer);
    // The expected order is not the order of generation. It agrees with the order of the UTF-8
    // bytes: A is 41, É begins with C3 and 김 with EA.
    EXPECT_EQ(Names(summaries.get()), (std::vector<std::string>{"Alice O'Brien", "Émile Durand", "김민준"}));
    Ref<IJWRYNDSBTaxSummaryItem> alice = summaries->GetSummary(0);
    EXPECT_FALSE(alice->GetIsDeclared());
    // Twelve month rows and the bonus row. Rows count from 0, so GetRow(2) is March and GetRow(12)
    // the bonus.
    ASSERT_EQ(alice->GetDetailItems()->GetCount(), 13);
    EXPECT_EQ(alice->GetWageItems()->GetCount(), 12);
    ASSERT_TRUE(alice->GetBonusItem());
    Ref<IJWRYNDSBTaxDetailItem> march = alice->GetRow(2);
    EXPECT_EQ(march->GetPropTextByName("YNSE"), "5045.00");
    EXPECT_TRUE(march->GetIsTemp());  // taken from the stored rows
    EXPECT_TRUE(march->GetIsExistGZXJ());
    Ref<IJWRYNDSBTaxSummaryItem> kim = summaries->GetSummary(2);
    EXPECT_EQ(kim->GetWageItems()->GetCount(), 1);
    EXPECT_TRUE(kim->GetRow(2)->GetIsExistGZXJ());
    // A month without a wage item still has its row; only the flag tells the difference.
    EXPECT_FALSE(kim->GetRow(3)->GetIsExistGZXJ());
    EXPECT_FALSE(kim->GetBonusItem());
  }
}

TEST_F(Loading, TheDefaultConditionFillsTheCachesAndAnotherLeavesThem) {
  Generate({"N001"});
  NewManager();
  Ref<IJWRYNDSBTaxSummaryItems> all = Load(nullptr);
  // Compares pointers: the cache holds the very list that was returned, not a copy of it.
  EXPECT_EQ(manager().Current().Summaries().get(), all.get());
  EXPECT_EQ(manager().Current().Details()->GetCount(), 13);
  EXPECT_EQ(manager().Current().PriorWage()->GetCount(), 13);  // January 2013 to March 2014
  EXPECT_EQ(manager().Current().PriorBonus()->GetCount(), 1);

  Ref<IJWRYNDSBTaxSummaryItems> filtered = Load(ByName("Alice").get());
  EXPECT_EQ(filtered->GetCount(), 1);  // no months given: every month
  // Both loads give one summary, so a count could not show which list is cached; the pointer can.
  EXPECT_EQ(manager().Current().Summaries().get(), all.get());
}

TEST_F(Loading, ANameWithASingleQuoteFilters) {
  Generate({"N001", "N002"});
  Ref<IJWRYNDSBQueryCondition> c = ByName("O'Brien");
  c->SetQSRQ("201403");
  EXPECT_EQ(Names(Load(c.get()).get()), (std::vector<std::string>{"Alice O'Brien"}));
  // The quote stands in the middle of O'Brien and still matches, so the name is searched for as a
  // part. Only one of the two generated names contains it.
  c->SetXM("'");
  EXPECT_EQ(Load(c.get())->GetCount(), 1);
  c->SetXM("김");
  EXPECT_EQ(Names(Load(c.get()).get()), (std::vector<std::string>{"김민준"}));
}

TEST_F(Loading, AnEmptyResultGivesEmptyCachesOrNoneInTheNewerForm) {
  // Nothing was generated, so the load succeeds with an empty list and not with a failure.
  Ref<IJWRYNDSBTaxSummaryItems> none = Load(nullptr);
  EXPECT_EQ(none->GetCount(), 0);
  EXPECT_EQ(manager().Current().Summaries().get(), none.get());
  EXPECT_TRUE(manager().Current().PriorWage());
  EXPECT_TRUE(manager().Current().Details());
  // Runs on the same manager, whose prior data and details were just shown to be set. The nulls
  // below therefore mean that the newer form drops them, while the summaries stay an empty list.
  Load(nullptr, true);
  EXPECT_EQ(manager().Current().Summaries()->GetCount(), 0);
  EXPECT_FALSE(manager().Current().PriorWage());
  EXPECT_FALSE(manager().Current().PriorBonus());
  EXPECT_FALSE(manager().Current().Details());
}

TEST_F(Loading, ASummaryWhoseTaxpayerIsNotInTheListLoadsWithoutOne) {
  Generate({"N001"});
  NewManager();
  manager();  // takes the agent's list now
  Import(host::ImportKind::Taxpayers, "NSRID,XM,ZZLX,ZZHM,GJ\nN005,Late Comer,2,P005,840\n");
  // Only the summary is inserted, with no stored rows under W5; the 13 rows expected below are
  // built by the load.
  Sql("INSERT INTO JWRYNDSBHZB (KJYWRID, WYID, BBLB, SDYF, QSRQ, ZZRQ, NSRID) "
      "VALUES (1, 'W5', '1', '201403', '2013-01-01', '2013-12-31', 'N005')");
  Ref<IJWRYNDSBTaxSummaryItems> summaries = Load(nullptr);
  ASSERT_EQ(summaries->GetCount(), 2);
  Ref<IJWRYNDSBTaxSummaryItem> late = summaries->FindByWYID("W5");
  ASSERT_TRUE(late);
  EXPECT_FALSE(late->GetTaxpayer());
  EXPECT_EQ(late->GetDetailItems()->GetCount(), 13);
}

TEST_F(Loading, TheDetailRowsOfTheTaxYearsThatTheMonthsCover) {
  // Months on both sides of each year boundary. All rows carry the same SDYF, so only MXSDYF can
  // decide which are taken.
  for (const char* month : {"201212", "201301", "201312", "201401", "201412", "201501"})
    Sql(std::string("INSERT INTO JWRYNDSBMXB (KJYWRID, HZID, MXSDYF, SDXM, BBLB, SDYF) VALUES (1, 'H', '") + month +
        "', '0101', '1', '201403')");
  // Its month lies inside the range, but its KJYWRID is 2, so neither load below may return it.
  Sql("INSERT INTO JWRYNDSBMXB (KJYWRID, HZID, MXSDYF, SDXM, BBLB, SDYF) VALUES (2, 'H', '201305', '0101', '1', "
      "'201403')");
  Ref<IJWRYNDSBQueryCondition> c = manager().NewQueryCondition();
  c->SetQSRQ("201401");
  c->SetZZRQ("201403");
  Ref<IJWRYNDSBTaxDetailItems> details;
  ASSERT_EQ(manager().LoadDetailObjects(details, c.get(), nullptr), 0);
  std::vector<std::string> months;
  for (int32_t i = 0; i < details->GetCount(); ++i) months.push_back(details->GetDetail(i)->GetMXSDYF());
  std::sort(months.begin(), months.end());
  // The condition 201401 to 201403 reaches back to 2013 and on to the end of 2014: 201301 to
  // 201412 are in, 201212 and 201501 out.
  EXPECT_EQ(months, (std::vector<std::string>{"201301", "201312", "201401", "201412"}));
  EXPECT_GE(details->IndexOfUniqueID("1_H_0101_201312"), 0);

  // Loading by HZID knows no years: all six rows of KJYWRID 1 come back. The empty HZID then
  // replaces those six with an empty list.
  ASSERT_EQ(manager().LoadDetailObjectsNew(details, "H", nullptr), 0);
  EXPECT_EQ(details->GetCount(), 6);
  ASSERT_EQ(manager().LoadDetailObjectsNew(details, "", nullptr), 0);
  EXPECT_EQ(details->GetCount(), 0);
}

TEST_F(Loading, AStatementThatFailsRecordsTheDatabaseError) {
  // Reached before the failure is armed, so that the failing statement is one of the load and not
  // one run while the manager is set up.
  manager();
  parts().db->FailStatementAt(1);
  Ref<IJWRYNDSBTaxDetailItems> details;
  EXPECT_EQ(manager().LoadDetailObjects(details, nullptr, nullptr), -1);
  EXPECT_EQ(ErrorCode(), kErrDatabase);
  EXPECT_EQ(ErrorMessage(), kMsgDatabase);
}

TEST_F(Loading, TaxpayersWithoutASettlementAreAppended) {
  // Each of the two has one of the flags SFWJRY and ECSBBZ at 0 and the other at 1. Neither is
  // listed below, so one flag alone is not enough.
  Import(host::ImportKind::Taxpayers,
         "NSRID,XM,ZZLX,ZZHM,GJ,SFWJRY,ECSBBZ\nN006,Not Foreign,2,P006,840,0,1\nN007,No Second,2,P007,840,1,0\n");
  Generate({"N002"});
  Ref<INsrItems> list = TaxNsrManager()->NewList();
  list->AddNsrItem(Taxpayer("N003").get());  // kept: the list is appended to
  ASSERT_EQ(manager().LoadNoRecordNsrItems(list, "201403", nullptr), 0);
  std::vector<std::string> ids;
  for (int32_t i = 0; i < list->GetCount(); ++i) ids.push_back(list->GetNsrItem(i)->NSRID());
  // N002 is left out because its settlement was just generated.
  EXPECT_EQ(ids, (std::vector<std::string>{"N003", "N001", "N004"}));

  // A null list is created by the call. It gets three taxpayers where the first call added two,
  // since N002's settlement belongs to another year.
  Ref<INsrItems> created;
  ASSERT_EQ(manager().LoadNoRecordNsrItems(created, "201503", nullptr), 0);  // the year 2014: nobody has one
  EXPECT_EQ(created->GetCount(), 3);
}

TEST_F(Loading, TheMonthsWithDataNewestFirstWithTheCurrentOne) {
  // Nothing is generated yet, and the current month is listed all the same. The last line ends in
  // a line break too.
  EXPECT_EQ(manager().ValidSDYF(), "2014年03月\r\n");
  StartAt("201402");
  Generate({"N001"});
  StartAt("201502");
  Generate({"N001"});
  // No settlement was generated for 201403; it appears as the current month, sorted into its place
  // between the other two.
  StartAt("201403");
  EXPECT_EQ(manager().ValidSDYF(), "2015年02月\r\n2014年03月\r\n2014年02月\r\n");
}

}  // namespace
}  // namespace kq::test

namespace kq::test {
namespace {

// The newer load reads each summary's own returns: the host's statement for
// one taxpayer and period takes the taxpayer's index, not a scan of the
// agent's returns of the period.
TEST_F(Loading, OneTaxpayersReturnsAreReadByItsIndex) {
  for (const char* table : {"GZXJSBB", "QNYCXJJSBB"}) {
    host::DBResult plan = Rows(std::string("EXPLAIN QUERY PLAN SELECT * FROM ") + table +
                               " WHERE KJYWRID = 1 AND SDXM = '0101' AND NSRID = 'N001' AND SDYF >= '201301' AND "
                               "SDYF <= '201312' ORDER BY NSRID, SDXM, SDYF");
    ASSERT_FALSE(plan.rows.empty());
    // The last column of a plan row is SQLite's description of the step. Only the first step is
    // checked, the one that reads the table.
    EXPECT_NE(plan.rows[0].back().text.find(std::string("IX_") + table + "_NSRID"), std::string::npos)
        << plan.rows[0].back().text;
  }
}

}  // namespace
}  // namespace kq::test
