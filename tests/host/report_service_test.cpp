// The wage and bonus report services: loading returns by condition, the keys
// the settlement looks them up by, and fresh items.
#include <gtest/gtest.h>

#include "host/db_rows.h"
#include "host/host_services.h"
#include "host/report_service.h"
#include "host/tax_item.h"
#include "kq/host/report_manager.h"
#include "kq/progress_view.h"
#include "prop_values.h"
#include "register_fixture.h"

namespace kq::host {
namespace {

// Seeds wage rows for three taxpayers and bonus rows for one of them, then loads them back through
// the services that the report manager hands out. A load turns a condition (item, taxpayer, first
// and last month) into a collection, which can then be searched by a key built from taxpayer, item
// and period. The tests follow that path: which rows a condition picks, how keys are formed, how
// amounts survive, what a failed load leaves behind, and how the index keeps up with edits. Many
// expected counts rest on the seeded rows, so a change to the seed changes them too. The tests of
// a single item need no database and stand outside the fixture.
class ReportServiceTest : public test::RegisterTest {
 protected:
  void SetUp() override {
    RegisterTest::SetUp();
    AddTaxpayer("N1");
    AddTaxpayer("N2");
    AddTaxpayer("X1", 2);
    for (const char* month : {"201212", "201301", "201306", "201312", "201401"}) Wage("N1", month, "1000");
    Wage("N2", "201303", "12345.6789");
    Wage("X1", "201306", "1");  // another agent's
    Sql("INSERT INTO QNYCXJJSBB (KJYWRID, NSRID, SDYF, SDXM, SRE) VALUES (1, 'N1', '201302', '0103', 60000)");
    Sql("INSERT INTO QNYCXJJSBB (KJYWRID, NSRID, SDYF, SDXM, SRE) VALUES (1, 'N1', '201402', '0103', 70000)");
  }
  // The agent comes from the first letter of the taxpayer: 'X' gives agent 2, anything else agent
  // 1. The amount goes into the statement unquoted, so it must be written as a number; 12345.6789
  // thus reaches SQLite with all its decimals.
  void Wage(const std::string& nsrid, const std::string& month, const std::string& sre) {
    Sql("INSERT INTO GZXJSBB (KJYWRID, NSRID, SDYF, SDXM, SRE, FYKCBZ) VALUES (" +
        std::string(nsrid[0] == 'X' ? "2" : "1") + ", '" + nsrid + "', '" + month + "', '0101', " + sre + ", 4800)");
  }

  // The items of the report for a condition, as "NSRID:SDYF".
  std::vector<std::string> Load(IReportService& report, const std::string& sdxm, const std::string& nsrid,
                                const std::string& first, const std::string& last, Ref<ITaxItems>* out = nullptr) {
    Ref<ITaxQueryCondition> c = report.NewCondition(0);
    c->SetSDXM(sdxm);
    c->SetNSRID(nsrid);
    c->SetFirstMonth(first);
    c->SetLastMonth(last);
    Ref<ITaxItems> items;
    // The collection is still a null reference here, so the load has to supply one. Other tests
    // pass an existing collection to cover the other case.
    EXPECT_TRUE(report.LoadItems(items, true, 1, c.get(), nullptr, 0));
    std::vector<std::string> got;
    for (int32_t i = 0; i < items->GetCount(); ++i)
      got.push_back(items->GetTaxItem(i)->GetPropTextByName("NSRID") + ":" + items->GetTaxItem(i)->SDYF());
    if (out) *out = items;
    return got;
  }

  // The order of these members matters: both services are taken from the manager, so it must be
  // initialised first. All three exist before SetUp inserts any row.
  Ref<IReportManager> manager_ = QueryRef<IReportManager>(Ref<IUnknown>::Adopt(CreateReportManager()));
  Ref<IReportService> wages_ = manager_->WageReport();
  Ref<IReportService> bonus_ = manager_->BonusReport();
};

using Months = std::vector<std::string>;

TEST_F(ReportServiceTest, LoadsTheAgentsReturnsOfTheConditionsItemTaxpayerAndMonths) {
  // Both end months are included, while N1's 201212 and 201401 fall outside. N2:201303 after
  // N1:201312 shows that taxpayers are ordered before months, and X1's 201306 is missing because
  // it belongs to agent 2.
  EXPECT_EQ(Load(*wages_, "0101", "", "201301", "201312"), (Months{"N1:201301", "N1:201306", "N1:201312", "N2:201303"}));
  EXPECT_EQ(Load(*wages_, "0101", "N1", "201301", "201312"), (Months{"N1:201301", "N1:201306", "N1:201312"}));
  EXPECT_EQ(Load(*wages_, "0101", "N1", "201306", "201306"), (Months{"N1:201306"}));
  // An empty last month leaves the range open upwards: from 201302 on, 201212 and 201301 drop out
  // and three of N1's five months remain.
  EXPECT_EQ(Load(*wages_, "0101", "N1", "201302", ""), (Months{"N1:201306", "N1:201312", "N1:201401"}));
  // With no taxpayer and no months, the five rows of N1 and the one of N2 remain.
  EXPECT_EQ(Load(*wages_, "0101", "", "", "").size(), 6u);
  EXPECT_EQ(Load(*wages_, "0103", "", "", "").size(), 0u);  // no bonus among the wage returns
  // A quote in the taxpayer has to reach the query as data: the load must still succeed, which the
  // helper checks, and match nothing.
  EXPECT_EQ(Load(*wages_, "0101", "it's", "", "").size(), 0u);
  EXPECT_EQ(Load(*bonus_, "0103", "N1", "201301", "201312"), (Months{"N1:201302"}));
}

TEST_F(ReportServiceTest, AWageItemIsFoundByItsMonthAndABonusItemByItsYear) {
  Ref<ITaxItems> wages, bonus;
  Load(*wages_, "0101", "", "201201", "201412", &wages);
  const int32_t june = wages->IndexOfKey("N1_0101_20130601_20130630");
  ASSERT_GE(june, 0);
  EXPECT_EQ(wages->GetTaxItem(june)->SDYF(), "201306");
  EXPECT_EQ(wages->GetTaxItem(wages->IndexOfKey("N1_0101_20121201_20121231"))->SDYF(), "201212");
  // N1 has no wage row for February 2013, and a missing key gives -1.
  EXPECT_EQ(wages->IndexOfKey("N1_0101_20130201_20130228"), -1);
  // N1 has wages in 2013, yet a key spanning the year does not find them, since wage items are
  // keyed by month.
  EXPECT_EQ(wages->IndexOfKey("N1_0101_20130101_20131231"), -1);

  Load(*bonus_, "0103", "", "201201", "201412", &bonus);
  // The row's month is 201302, but a bonus key runs from the first to the last day of that month's
  // year. The key for February itself therefore finds nothing below.
  const int32_t y2013 = bonus->IndexOfKey("N1_0103_20130101_20131231");
  ASSERT_GE(y2013, 0);
  EXPECT_EQ(bonus->GetTaxItem(y2013)->SDYF(), "201302");
  EXPECT_EQ(bonus->GetTaxItem(bonus->IndexOfKey("N1_0103_20140101_20141231"))->SDYF(), "201402");
  EXPECT_EQ(bonus->IndexOfKey("N1_0103_20130201_20130228"), -1);
}

TEST_F(ReportServiceTest, KeysCoverTheDaysOfTheirPeriod) {
  // The last argument chooses the period: false gives the month, true the whole year. February
  // ends on the 29th in 2012 and on the 28th in 2013; in the yearly form the 11 of 201311 has no
  // effect.
  EXPECT_EQ(TaxItemKey("N", "0101", "201202", false), "N_0101_20120201_20120229");
  EXPECT_EQ(TaxItemKey("N", "0101", "201302", false), "N_0101_20130201_20130228");
  EXPECT_EQ(TaxItemKey("N", "0101", "201311", false), "N_0101_20131101_20131130");
  EXPECT_EQ(TaxItemKey("N", "0103", "201311", true), "N_0103_20130101_20131231");
}

TEST_F(ReportServiceTest, ItemsCarryEveryAmountExactly) {
  Ref<ITaxItems> items;
  Load(*wages_, "0101", "N2", "", "", &items);
  ASSERT_EQ(items->GetCount(), 1);
  Ref<ITaxItem> item = items->GetTaxItem(0);
  // The raw value counts ten-thousandths, so 12345.6789 becomes 123456789 with nothing rounded
  // away.
  EXPECT_EQ(item->SRE().raw, 123456789);
  EXPECT_EQ(item->IncomeAmount().raw, 123456789);
  EXPECT_EQ(item->FYKCBZ(), Currency::FromInt(4800));
  EXPECT_EQ(item->SDXM(), "0101");
  EXPECT_EQ(item->GetPropTextByName("YXLZJZBL"), "2");  // the table's default
  item->SetMSSD(Currency::FromInt(300));
  item->SetSQKCXMHJ(Currency::FromInt(20));
  // Text shows two decimals, though four are stored. In the other direction, the text "12.5" below
  // becomes raw 125000.
  EXPECT_EQ(item->GetPropTextByName("MSSD"), "300.00");
  EXPECT_EQ(item->SQKCXMHJ(), Currency::FromInt(20));
  item->SetPropTextByName("ZYKCJZE", "12.5");
  EXPECT_EQ(item->ZYKCJZE().raw, 125000);
}

TEST(TaxItem, EveryPropertyKeepsItsNameTypeAndValue) {
  // The columns of GZXJSBB in order: I integer, T text, C amount.
  const std::string names =
      "KJYWRID NSRID SDYF SDXM SRE SRE_JN SRE_JW JNJZTS JWGXTS JWGRXJTS JWPXTS QTTS JNGZTS JWGZTS ZFBT HSBT XYF "
      "BQF CCBT TQF YYPXF ZNJYF QTFY JNSDJNZF JNSDJWZF JWSDJNZF JWSDJWZF SKFDFS GZFDSE GZFDBL SQKCXMHJ FYKCBZ "
      "SJJZE YXLZJZBL ZYKCJZE WDKJZE MSSD YNSSDE SL SSKCS YNSE SJYNSE YZJSE SYGS";
  // Each letter belongs to the name at the same position, so a new column needs a name and a
  // letter in the same place. The lone T among the amounts is YXLZJZBL.
  const std::string kinds = "ITTTCCCCCCCCCCCCCCCCCCCCCCCICCCCCTCCCCCCCCCI";
  Ref<TTaxItem> item = MakeRef<TTaxItem>(false);
  std::string got;
  for (int32_t i = 0; i < item->GetPropCount(); ++i) got += (i ? " " : "") + item->GetPropName(i);
  EXPECT_EQ(got, names);
  test::ExpectEveryPropertyKeepsItsValue(*item, kinds);
  // Clearing must come after the value check, so that the empty text, "0.00" and "0" expected
  // below replace values that were really set.
  item->ClearProps();
  for (int32_t i = 0; i < item->GetPropCount(); ++i) {
    const char kind = kinds[static_cast<size_t>(i)];
    EXPECT_EQ(item->GetPropText(i), kind == 'T' ? "" : kind == 'C' ? "0.00" : "0") << item->GetPropName(i);
  }
}

TEST(TaxItem, AMonthOfAnyTextIsKeptAsWrittenAndKeyedByItsFirstSixCharacters) {
  struct Case {
    const char* sdyf;
    const char* key;
  } cases[] = {{"201403", "N_0101_20140301_20140331"}, {"000101", "N_0101_00010101_00010131"}, {"000012", "N_0101__"}, {"201413", "N_0101__"},
               {"20140315", "N_0101_20140301_20140331"}, {"2014-03", "N_0101__"}, {"", "N_0101__"},
               {"20140", "N_0101__"},                    {"２０１４０３", "N_0101__"}};
  // A month that cannot be used leaves both dates of the key empty, hence the two underscores at
  // the end. Year 0001 is accepted, but year 0000, month 13, a dash, five digits and full-width
  // digits are not. 20140315 is cut to 201403 for the key, while the property keeps all eight
  // characters.
  for (const Case& c : cases) {
    Ref<TTaxItem> item = MakeRef<TTaxItem>(false);
    item->SetPropTextByName("NSRID", "N");
    item->SetPropTextByName("SDXM", "0101");
    item->SetPropTextByName("SDYF", c.sdyf);
    EXPECT_EQ(item->SDYF(), c.sdyf);
    EXPECT_EQ(item->GetPropTextByName("SDYF"), c.sdyf);
    std::string key;
    item->AppendKey(key);
    EXPECT_EQ(key, c.key) << c.sdyf;
    // HasKey must agree with the key that AppendKey builds and compare it in full: one extra
    // character or another taxpayer is a mismatch.
    EXPECT_TRUE(item->HasKey(c.key)) << c.sdyf;
    EXPECT_FALSE(item->HasKey(std::string(c.key) + "1")) << c.sdyf;
    EXPECT_FALSE(item->HasKey("M_0101_20140301_20140331")) << c.sdyf;
  }
}

TEST_F(ReportServiceTest, LoadingClearsTheCollectionFirst) {
  Ref<ITaxItems> items = wages_->NewItems();
  // The blank item would make the count 2 if the load added to what was there, since N2 has one
  // row.
  items->AddTaxItem(wages_->NewItem("0101").get());
  Ref<ITaxQueryCondition> c = wages_->NewCondition(0);
  c->SetNSRID("N2");
  ASSERT_TRUE(wages_->LoadItems(items, true, 1, c.get(), nullptr, 0));
  EXPECT_EQ(items->GetCount(), 1);
  // Without its table the load must fail, and N2's item from the load before must be gone as well.
  Sql("DROP TABLE GZXJSBB");
  EXPECT_FALSE(wages_->LoadItems(items, true, 1, c.get(), nullptr, 0));
  EXPECT_EQ(items->GetCount(), 0);
}

// Records what a load tells its progress view.
class StepsSeen : public RefCounted<IProgressView> {
 public:
  void SetStep(int32_t) override {}
  void SetMax(int32_t count) override { max = count; }
  void SetPosition(int32_t position) override { last = position; }
  void SetText(const std::string&) override {}
  void StartSteps() override {}
  void BeginProgress(const std::string&, int32_t, const std::string&) override {}
  void EndProgress() override {}
  int32_t AddStep() override { return 0; }
  void PrepareSteps() override {}
  void PushRange(int32_t, int32_t) override {}
  void PopRange() override {}
  // Starting at -1 means that a load which never reports its row count cannot match the number of
  // items.
  int32_t max = -1, last = 0;
};

TEST_F(ReportServiceTest, ProgressCountsTheRowsOfEveryTaxpayerAndOfOne) {
  for (const char* nsrid : {"", "N1"}) {  // read forward, and held
    Ref<ITaxQueryCondition> c = wages_->NewCondition(0);
    c->SetNSRID(nsrid);
    auto steps = MakeRef<StepsSeen>();
    Ref<ITaxItems> items;
    ASSERT_TRUE(wages_->LoadItems(items, true, 1, c.get(), steps.get(), 0));
    EXPECT_EQ(items->GetCount(), *nsrid ? 5 : 6);
    EXPECT_EQ(steps->max, items->GetCount()) << nsrid;
    EXPECT_EQ(steps->last, items->GetCount()) << nsrid;
  }
}

TEST_F(ReportServiceTest, EveryTaxpayersReturnsAreReadInTheIndexOrderWithoutSorting) {
  for (IReportService* service : {wages_.get(), bonus_.get()}) {
    auto* report = dynamic_cast<ReportService*>(service);
    for (const char* nsrid : {"", "N1"}) {
      TaxQueryCondition c;
      c.sdxm = "0101";
      c.nsrid = nsrid;
      c.firstMonth = "201301";
      c.lastMonth = "201312";
      const ReturnsQuery q = report->QueryOf(&c);
      EXPECT_EQ(q.many, !*nsrid);
      DBResult plan;
      // The values are written into the statement itself, so the plan can be asked for with an
      // empty parameter list.
      const std::string sql = "EXPLAIN QUERY PLAN " + WithValues(q.Select(), q.args);
      ASSERT_TRUE(parts().db->Select(sql, {}, plan)) << sql;
      std::string text;
      // The last column of a plan row holds SQLite's description of the step.
      for (const auto& row : plan.rows) text += row.back().text + "\n";
      EXPECT_NE(text.find("_NSRID"), std::string::npos) << text;  // the taxpayer index
      // SQLite names a temporary B-tree in the plan when it has to sort rows itself.
      EXPECT_EQ(text.find("TEMP B-TREE"), std::string::npos) << text;
    }
  }
}

TEST_F(ReportServiceTest, AReadThatFailsMidwayLoadsNothing) {
  // N2's row overflows abs() when it is read, after N1's rows (in the order
  // of the table's key, which its index gives without sorting first).
  Sql("ALTER TABLE GZXJSBB RENAME TO G0");
  // The view takes over the table's name, so the load reads it unawares. The smallest 64-bit
  // integer has no positive counterpart, which makes SQLite's abs() raise an error; the other
  // amounts pass through unchanged.
  Sql("CREATE VIEW GZXJSBB AS SELECT KJYWRID, NSRID, SDYF, SDXM, "
      "abs(CASE WHEN NSRID = 'N2' THEN -9223372036854775807 - 1 ELSE SRE END) AS SRE FROM G0");
  Ref<ITaxItems> items = wages_->NewItems();
  int32_t added = 0;
  // Counting additions alone keeps the later emptying of the collection out of the number, so it
  // shows how far the read got.
  items->SetOnNotify({[](void* seen, IUnknown*, ListChange change) {
                        if (change == ListChange::Added) ++*static_cast<int32_t*>(seen);
                      },
                      &added});
  EXPECT_FALSE(wages_->LoadItems(items, true, 1, wages_->NewCondition(0).get(), nullptr, 0));
  EXPECT_EQ(added, 5);  // N1's rows were read
  EXPECT_EQ(items->GetCount(), 0);
}

TEST_F(ReportServiceTest, AFreshItemHasTheAgentAndTheItemsDefaults) {
  Ref<ITaxItem> wage = wages_->NewItem("0101");
  EXPECT_EQ(wage->GetPropTextByName("KJYWRID"), "1");
  EXPECT_EQ(wage->SDXM(), "0101");
  EXPECT_EQ(wage->FYKCBZ(), Currency::FromInt(4800));
  EXPECT_EQ(wage->GetPropTextByName("SYGS"), "3");
  EXPECT_EQ(wage->GetPropTextByName("YXLZJZBL"), "2");
  Ref<ITaxItem> bonus = bonus_->NewItem("0103");
  EXPECT_EQ(bonus->FYKCBZ(), Currency{});  // no expense deduction on the bonus
  // A fresh item gets its taxpayer and month here, before it joins a collection. The bonus service
  // has already made it an item keyed by year, so 201405 is found under all of 2014.
  bonus->SetPropTextByName("NSRID", "N7");
  bonus->SetPropTextByName("SDYF", "201405");
  Ref<ITaxItems> items = bonus_->NewItems();
  EXPECT_EQ(items->AddTaxItem(bonus.get()), 0);
  EXPECT_EQ(items->IndexOfKey("N7_0103_20140101_20141231"), 0);
}

TEST_F(ReportServiceTest, TheIndexFollowsChangesOfTheCollection) {
  Ref<ITaxItems> items;
  Load(*wages_, "0101", "N1", "", "", &items);
  const std::string june = "N1_0101_20130601_20130630";
  // N1's rows stand in month order, 201212, 201301, 201306, so June is at 2. Deleting the first
  // moves it to 1, and the exchange moves it to 0.
  ASSERT_EQ(items->IndexOfKey(june), 2);
  items->Delete(0);
  EXPECT_EQ(items->IndexOfKey(june), 1);
  Ref<ITaxItem> moved = items->GetTaxItem(1);
  items->Exchange(0, 1);
  EXPECT_EQ(items->IndexOfKey(june), 0);
  items->Add(moved.get());  // a second entry of the key: the first one is found
  EXPECT_EQ(items->IndexOfKey(june), 0);
  // The blank item replaces the first June entry, so the search must move on to the second one,
  // added at the end.
  items->SetItem(0, wages_->NewItem("0101").get());
  EXPECT_EQ(items->IndexOfKey(june), items->GetCount() - 1);
}

}  // namespace
}  // namespace kq::host
