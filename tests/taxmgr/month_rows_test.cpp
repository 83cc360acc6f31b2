// The thirteen rows of a summary from stored rows and prior data, in both
// forms, and the prior-data loaders and lookup.
#include "kq/base/format.h"
#include "src/frame/services.h"
#include "src/records/tax_keys.h"
#include "src/taxmgr/month_rows.h"
#include "src/taxmgr/prior_data.h"
#include "tests/taxmgr/tax_manager_fixture.h"

namespace kq::test {
namespace {

// Builds the thirteen rows of a summary directly from lists held in memory, without a load, and
// checks how stored rows, prior wage items and prior bonus items combine. A test fills the lists
// wages, bonuses and stored, makes a summary and passes all of them to BuildMonthRows or
// BuildMonthRowsNew, which put the rows into the summary. The later tests cover the keys of prior
// items, the loaders that read them from the database and the manager's lookup of one wage item.
class MonthRows : public TaxManagerTest {
 protected:
  void SetUp() override {
    TaxManagerTest::SetUp();
    Import(host::ImportKind::Taxpayers, "NSRID,XM,ZZLX,ZZHM,GJ\nN001,Alice O'Brien,2,P001,840\n");
    wages = ReportManager()->WageReport()->NewItems();
    bonuses = ReportManager()->BonusReport()->NewItems();
    stored = manager().NewDetailItems();
  }

  // The summary's SBND follows from both arguments: category 1 with 201403 gives 2013, category 2
  // with 201406 gives 2014. KJYWRID 1 and WYID W1 are what a stored row must carry to belong to
  // it.
  Ref<IJWRYNDSBTaxSummaryItem> Summary(const std::string& bblb = "1", const std::string& sdyf = "201403") {
    Ref<IJWRYNDSBTaxSummaryItem> s = manager().NewSummaryItem();
    s->SetKJYWRID(1);
    s->SetWYID("W1");
    s->SetSDYF(sdyf);
    s->SetBBLB(bblb);
    s->SetSBND(sdyf.substr(0, 4) == "2014" && bblb == "1" ? "2013" : sdyf.substr(0, 4));
    s->SetTaxpayer(Taxpayer("N001").get());
    return s;
  }
  // The income goes into both SRE and JNSDJNZF, and JNJZTS is 31 whatever the month. The item is
  // returned so that a test can compare pointers with what the builder hands on.
  Ref<ITaxItem> AddWage(const std::string& month, const std::string& income) {
    Ref<ITaxItem> item = ReportManager()->WageReport()->NewItem("0101");
    for (const auto& [name, value] : {std::pair<const char*, std::string>{"NSRID", "N001"}, {"SDYF", month},
                                      {"SRE", income}, {"JNSDJNZF", income}, {"JNJZTS", "31"}})
      item->SetPropTextByName(name, value);
    wages->Add(item.get());
    return item;
  }
  Ref<ITaxItem> AddBonus(const std::string& month, const std::string& amount) {
    Ref<ITaxItem> item = ReportManager()->BonusReport()->NewItem("0103");
    for (const auto& [name, value] : {std::pair<const char*, std::string>{"NSRID", "N001"}, {"SDYF", month},
                                      {"SRE", amount}, {"JNSDJNZF", amount}})
      item->SetPropTextByName(name, value);
    bonuses->Add(item.get());
    return item;
  }

  Ref<ITaxItems> wages, bonuses;
  Ref<IJWRYNDSBTaxDetailItems> stored;
};

TEST_F(MonthRows, WithoutStoredRowsOrPriorDataTheRowsAreEmpty) {
  Ref<IJWRYNDSBTaxSummaryItem> s = Summary();
  ASSERT_TRUE(BuildMonthRows(&NewDetailRecord, wages.get(), bonuses.get(), stored.get(), s.get()).ok());
  Ref<IJWRYNDSBTaxDetailItems> rows = s->GetDetailItems();
  ASSERT_EQ(rows->GetCount(), 13);
  for (int32_t i = 0; i < 13; ++i) {
    Ref<IJWRYNDSBTaxDetailItem> row = rows->GetDetail(i);
    EXPECT_EQ(row->GetXHBS(), i);
    // Without a bonus item the last row falls back to December of the tax year, the same month as
    // row 11.
    EXPECT_EQ(row->GetMXSDYF(), i < 12 ? Format("2013%02d", i + 1) : "201312");
    EXPECT_EQ(row->GetSDXM(), i < 12 ? "0101" : "0103");
    EXPECT_FALSE(row->GetIsExistGZXJ());
    EXPECT_FALSE(row->GetIsTemp());
    EXPECT_EQ(row->GetHZID(), "W1");
    EXPECT_EQ(row->GetSDYF(), "201403");
    EXPECT_EQ(row->GetKJYWRID(), 1);
    // Rows 11 and 12 share the month 201312 here; their IDs stay distinct because SDXM is part of
    // them.
    EXPECT_EQ(rows->IndexOfUniqueID(row->GetUniqueID()), i);
  }
  EXPECT_EQ(s->GetWageItems()->GetCount(), 0);
  EXPECT_FALSE(s->GetBonusItem());
}

TEST_F(MonthRows, APriorItemFillsItsMonthAndJoinsTheWageList) {
  Ref<ITaxItem> march = AddWage("201303", "25000");
  // Lies outside 2013, so it must not join the wage list, which is expected to hold one item.
  AddWage("201403", "1");  // another year
  Ref<ITaxItem> bonus = AddBonus("201302", "60000");
  Ref<IJWRYNDSBTaxSummaryItem> s = Summary();
  ASSERT_TRUE(BuildMonthRows(&NewDetailRecord, wages.get(), bonuses.get(), stored.get(), s.get()).ok());
  ASSERT_EQ(s->GetWageItems()->GetCount(), 1);
  // The list holds the prior item itself, not a copy.
  EXPECT_EQ(s->GetWageItems()->GetTaxItem(0).get(), march.get());
  Ref<IJWRYNDSBTaxDetailItem> row = s->GetRow(2);
  EXPECT_TRUE(row->GetIsExistGZXJ());
  EXPECT_EQ(row->GetPropTextByName("JNSDJNZF"), "25000.00");
  EXPECT_EQ(row->GetPropTextByName("JNJZTS"), "31.00");
  EXPECT_EQ(row->GetHZID(), "W1");
  EXPECT_FALSE(s->GetRow(3)->GetIsExistGZXJ());
  EXPECT_EQ(s->GetBonusItem().get(), bonus.get());
  // The bonus row takes the month of its item, 201302, in place of the default 201312.
  EXPECT_EQ(s->GetRow(12)->GetMXSDYF(), "201302");
  EXPECT_TRUE(s->GetRow(12)->GetIsExistGZXJ());
}

TEST_F(MonthRows, AStoredRowIsTakenAsItIs) {
  Ref<IJWRYNDSBTaxDetailItem> may = manager().NewDetailItem();
  // SDYF and BBLB differ from the summary's 201403 and 1, so that any overwriting by the builder
  // would show. KJYWRID, HZID, SDXM and MXSDYF fit the summary's May row.
  for (const auto& [name, value] : {std::pair<const char*, const char*>{"KJYWRID", "1"}, {"HZID", "W1"},
                                    {"MXSDYF", "201305"}, {"SDXM", "0101"}, {"SDYF", "201402"}, {"BBLB", "9"},
                                    {"QTFY", "77"}})
    may->SetPropTextByName(name, value);
  stored->AddItem(may.get());
  AddWage("201305", "25000");
  Ref<IJWRYNDSBTaxSummaryItem> s = Summary();
  ASSERT_TRUE(BuildMonthRows(&NewDetailRecord, wages.get(), bonuses.get(), stored.get(), s.get()).ok());
  Ref<IJWRYNDSBTaxDetailItem> row = s->GetRow(4);
  // The stored object itself becomes the row.
  EXPECT_EQ(row.get(), may.get());
  EXPECT_EQ(row->GetSDYF(), "201402");
  EXPECT_EQ(row->GetBBLB(), "9");
  EXPECT_EQ(row->GetPropTextByName("JNSDJNZF"), "0.00");  // not filled from the wage item
  EXPECT_TRUE(row->GetIsTemp());
  // The wage item of May still sets this flag although its amounts are not copied. The builder
  // also numbers the row, as the next check shows.
  EXPECT_TRUE(row->GetIsExistGZXJ());
  EXPECT_EQ(row->GetXHBS(), 4);
}

TEST_F(MonthRows, TheCategoryDecidesTheYear) {
  Ref<IJWRYNDSBTaxSummaryItem> other = Summary("2", "201406");
  ASSERT_TRUE(BuildMonthRows(&NewDetailRecord, wages.get(), bonuses.get(), stored.get(), other.get()).ok());
  // Category 2 takes the year of SDYF itself, 2014, where category 1 with 201403 takes the year
  // before.
  EXPECT_EQ(other->GetRow(0)->GetMXSDYF(), "201401");
  EXPECT_EQ(other->GetRow(12)->GetMXSDYF(), "201403");  // ZZRQ: the end of the current tax month

  Ref<IJWRYNDSBTaxSummaryItem> bad = Summary("9");
  const Status built = BuildMonthRows(&NewDetailRecord, wages.get(), bonuses.get(), stored.get(), bad.get());
  // An unknown category leaves the summary without rows rather than with some of them, and the
  // reason comes back in the status.
  EXPECT_EQ(bad->GetDetailItems()->GetCount(), 0);
  EXPECT_EQ(built.code(), kErrCaught);
  EXPECT_EQ(built.text(), "[TJWRYNDSBTaxManager.BuildMonthRows]9不是有效的报表类别");
}

TEST_F(MonthRows, TheNewerFormComputesEveryRowAndTheBonusWithItsCompanion) {
  AddWage("201303", "25000");
  AddBonus("201302", "60000");
  Ref<IJWRYNDSBTaxSummaryItem> s = Summary();
  // This form answers with a text, empty on success, where the older one returns a status.
  EXPECT_EQ(BuildMonthRowsNew(&NewDetailRecord, wages.get(), bonuses.get(), stored.get(), s.get()), "");
  // March: 25000 - 4800 = 20200 at 25 % less 1005.
  EXPECT_EQ(s->GetRow(2)->GetPropTextByName("YNSE"), "4045.00");
  EXPECT_EQ(s->GetRow(0)->GetPropTextByName("YNSE"), "0.00");
  // No wage item of the declaration month: the bonus row keeps its amounts.
  Ref<IJWRYNDSBTaxDetailItem> bonus = s->GetRow(12);
  // The amount is copied from the bonus item even when the tax is not computed, so a zero YNSE
  // here does not mean an empty row.
  EXPECT_EQ(bonus->GetPropTextByName("JNSDJNZF"), "60000.00");
  EXPECT_EQ(bonus->GetPropTextByName("YNSE"), "0.00");

  // With the taxpayer's wage item of the declaration month it is computed:
  // 60000 / 12 = 5000 falls in the 20 % bracket, less 555 once.
  AddWage("201403", "30000");
  // A new summary with the same lists: the added wage item of 201403 belongs to no row of 2013 and
  // serves only the bonus.
  Ref<IJWRYNDSBTaxSummaryItem> again = Summary();
  EXPECT_EQ(BuildMonthRowsNew(&NewDetailRecord, wages.get(), bonuses.get(), stored.get(), again.get()), "");
  // 60000 at 20 % is 12000, less 555 gives 11445.
  EXPECT_EQ(again->GetRow(12)->GetPropTextByName("YNSE"), "11445.00");
}

// The keys by which prior items are found: the period's first and last day.
TEST_F(MonthRows, TheKeysOfPriorDataNameThePeriodsDays) {
  // February shows that the last day is worked out for each year: 28 in 2013, 29 in the leap year
  // 2012.
  EXPECT_EQ(PriorMonthKey("N001", "0101", "201302"), "N001_0101_20130201_20130228");
  EXPECT_EQ(PriorMonthKey("N001", "0101", "201202"), "N001_0101_20120201_20120229");
  // The quote stays single: the key is plain text for a lookup and is not escaped as in SQL.
  EXPECT_EQ(PriorYearKey("N'02", "0103", 2013), "N'02_0103_20130101_20131231");
  // A year below 1000 is padded to four digits, so 999 becomes 0999 and the date keeps its eight
  // places.
  EXPECT_EQ(PriorDataKey("N001", "0101", EncodeDate(999, 1, 5), EncodeDate(2013, 12, 31)),
            "N001_0101_09990105_20131231");
}

// A month's key is written from its text: the same days as the host's
// MonthStart and MonthEnd; a text that is no month is refused by the host.
TEST_F(MonthRows, AMonthsKeyHasTheHostsDays) {
  Ref<IBaseFuncs> funcs = BaseFuncs();
  // The Februaries cover the century rule: 1900 has 28 days, 2000 has 29. The last text carries a
  // day after the month, and both ways of making the key must treat it alike.
  for (const char* month : {"010012", "190002", "200002", "201312", "202402", "999912", "20140215"}) {
    EXPECT_EQ(PriorMonthKey("N1", "0101", month),
              PriorDataKey("N1", "0101", funcs->MonthStart(month), funcs->MonthEnd(month)))
        << month;
  }
  // Empty, too short, month 13, month 00, year 0 and a letter among the digits: each must throw
  // rather than give a key that finds nothing.
  for (const char* bad : {"", "2014", "201413", "201400", "000001", "2014a1"})
    EXPECT_THROW(static_cast<void>(PriorMonthKey("N1", "0101", bad)), ConvertError) << bad;
}

TEST_F(MonthRows, TheLoadersReadTheirMonths) {
  Import(host::ImportKind::Wages, WageCsv("N001", {"201212", "201301", "201403", "201404"}, "100"));
  Import(host::ImportKind::Bonus, "NSRID,SDYF,SRE\nN001,201302,1\nN001,201402,2\n");
  Ref<ITaxItems> items;
  manager();  // services reached
  // Two of the four imported months are expected, so the range has to begin at 201301, which
  // leaves out 201212, and end with 201403, which leaves out 201404.
  ASSERT_TRUE(LoadPriorData(PriorKind::Wage, JanuaryBefore("201403"), "201403", items, nullptr).ok());
  EXPECT_EQ(items->GetCount(), 2);  // 201301 to 201403
  // Both ends of the range count. The same list variable is passed again, and two items, not four,
  // show that a load replaces the earlier ones.
  ASSERT_TRUE(LoadPriorData(PriorKind::Wage, "201212", "201301", items, nullptr).ok());
  EXPECT_EQ(items->GetCount(), 2);
  // The last argument narrows the load to one taxpayer; nobody has the number N999, and finding
  // nothing is still a success.
  ASSERT_TRUE(LoadPriorData(PriorKind::Wage, "201212", "201301", items, nullptr, "N999").ok());
  EXPECT_EQ(items->GetCount(), 0);
  // The range starts in January 2013 and so takes in both bonuses; the range of 2014 alone, below,
  // leaves only that of 201402.
  ASSERT_TRUE(LoadPriorData(PriorKind::Bonus, JanuaryBefore("201402"), "201402", items, nullptr).ok());
  EXPECT_EQ(items->GetCount(), 2);
  ASSERT_TRUE(LoadPriorData(PriorKind::Bonus, "201401", "201412", items, nullptr).ok());
  EXPECT_EQ(items->GetCount(), 1);
}

TEST_F(MonthRows, ThePriorWageItemOfARowComesFromTheCacheOrIsFresh) {
  Import(host::ImportKind::Wages, WageCsv("N001", {"201303"}, "100"));
  Ref<IJWRYNDSBTaxDetailItem> row = manager().NewDetailItem();
  row->SetMXSDYF("201303");
  // Without a row there is no month to look for, and the answer is null rather than a fresh item.
  EXPECT_FALSE(manager().FindPriorWageItem(Taxpayer("N001").get(), nullptr));
  Ref<ITaxItem> fresh = manager().FindPriorWageItem(Taxpayer("N001").get(), row.get());
  ASSERT_TRUE(fresh);  // before a load: a fresh item
  // The wage of 201303 is already in the database, yet the amount is zero: the lookup goes by the
  // cache, which only the load below fills.
  EXPECT_EQ(fresh->GetPropTextByName("SRE"), "0.00");
  LoadDefault();
  Ref<ITaxItem> cached = manager().FindPriorWageItem(Taxpayer("N001").get(), row.get());
  ASSERT_TRUE(cached);
  EXPECT_EQ(cached->GetPropTextByName("SRE"), "100.00");
}

}  // namespace
}  // namespace kq::test
