// The summary: its properties, the declaration year, display texts, the copy
// with its attached objects; the summary collection; the query condition.
#include <gtest/gtest.h>

#include "host/nsr_item.h"
#include "kq/errors.h"
#include "src/frame/services.h"
#include "src/records/query_condition.h"
#include "src/records/tax_detail_item.h"
#include "src/records/tax_detail_items.h"
#include "src/records/tax_summary_item.h"
#include "src/records/tax_summary_items.h"
#include "tests/records/records_test_support.h"

namespace kq::test {
namespace {

// Formats a date as text such as 2012-12-31, so that the expectations below compare strings and a
// failed one prints a readable date.
std::string Day(DateTime d) { return FormatDateTime("yyyy-mm-dd", d); }

// Each test gets its own fixture object and so its own summary, while the host is started once for
// the whole suite. The summary can be changed freely within a test, but a change to the host's
// state would carry over to the tests that run after it.
class SummaryItem : public testing::Test {
 protected:
  // Runs before the first fixture object is built, which matters because NewSummary asks
  // ReportManager() for a wage list. The month given here is the current tax month, and the year
  // tests depend on it: with 201206 the period of category 2 ends on 2012-06-30.
  static void SetUpTestSuite() { StartRecordsHost("201206"); }

  // A summary as the manager makes it: a wage list and detail rows attached.
  static Ref<TJWRYNDSBTaxSummaryItem> NewSummary() {
    Ref<TJWRYNDSBTaxSummaryItem> s = MakeRef<TJWRYNDSBTaxSummaryItem>();
    s->AttachWageItems(ReportManager()->WageReport()->NewItems().get());
    // The Ref made here is gone at the end of the statement, so from then on the list lives
    // through the reference the summary holds.
    s->AttachDetailItems(MakeRef<TJWRYNDSBTaxDetailItems>().get());
    return s;
  }

  Ref<TJWRYNDSBTaxSummaryItem> summary = NewSummary();
};

TEST_F(SummaryItem, PropertiesAndDefaults) {
  // The position of a name is part of what is checked, since properties are also reached by index:
  // index 6 below is QSRQ, a date. A property inserted in the middle shifts those after it and
  // fails here.
  const char* names[] = {"KJYWRID",  "WYID",     "SDYF",     "SFGG",     "ZHNS",     "BBLB",     "QSRQ",
                         "ZZRQ",     "JNWFWDW1", "JNWFWZW1", "JNWFWDD1", "JNWFWDW2", "JNWFWZW2", "JNWFWDD2",
                         "JNWFWDW3", "JNWFWZW3", "JNWFWDD3", "IsDeclared", "SBND"};
  // An ASSERT rather than an EXPECT, because the loop takes its bound from the summary and would
  // read past the end of names if there were more properties than names.
  ASSERT_EQ(summary->GetPropCount(), static_cast<int32_t>(std::size(names)));
  for (int32_t i = 0; i < summary->GetPropCount(); ++i) EXPECT_EQ(summary->GetPropName(i), names[i]) << i;
  EXPECT_EQ(summary->GetPropType(6), kTypeDate);
  EXPECT_EQ(summary->GetZHNS(), 3);
  EXPECT_FALSE(summary->GetIsDeclared());
  // With nothing attached the getters return empty references, so callers have to test them before
  // use. ClearChildren still reports success when there is nothing to clear.
  Ref<TJWRYNDSBTaxSummaryItem> bare = MakeRef<TJWRYNDSBTaxSummaryItem>();
  EXPECT_FALSE(bare->GetTaxpayer());
  EXPECT_FALSE(bare->GetWageItems());
  EXPECT_FALSE(bare->GetBonusItem());
  EXPECT_FALSE(bare->GetDetailItems());
  EXPECT_TRUE(bare->ClearChildren());
}

TEST_F(SummaryItem, DeclarationYearOfTheAnnualCategory) {
  // The category has to be set before the year, because SetSBND chooses the period by the category
  // in force at that moment. For category 1 the year 2012 becomes 2012-01-01 to 2012-12-31.
  summary->SetBBLB("1");
  summary->SetSBND("2012");
  EXPECT_EQ(Day(summary->GetQSRQ()), "2012-01-01");
  EXPECT_EQ(Day(summary->GetZZRQ()), "2012-12-31");
  EXPECT_EQ(summary->GetSBND(), "2012");
  EXPECT_EQ(summary->GetPropTextByName("SBND"), "2012");
  // Setting the year by property name goes the same way as SetSBND and moves the dates too, here
  // to the end of 2010.
  summary->SetPropTextByName("SBND", "2010");
  EXPECT_EQ(Day(summary->GetZZRQ()), "2010-12-31");
}

TEST_F(SummaryItem, DeclarationYearOfTheOtherCategoryEndsWithTheCurrentMonth) {
  summary->SetBBLB("2");
  summary->SetSBND("2012");  // the current tax month is June 2012
  EXPECT_EQ(Day(summary->GetQSRQ()), "2012-01-01");
  EXPECT_EQ(Day(summary->GetZZRQ()), "2012-06-30");
  // Only the current year is cut off at the tax month. An earlier year such as 2011 runs to its
  // last day, 2011-12-31.
  summary->SetSBND("2011");
  EXPECT_EQ(Day(summary->GetZZRQ()), "2011-12-31");
}

TEST_F(SummaryItem, DeclarationYearOfAnotherCategoryChangesNothing) {
  summary->SetBBLB("1");
  summary->SetSBND("2011");
  // Changing the category alone leaves the dates as they are. Under category 9 the year 2012 is
  // then ignored without an error, and SBND still reads 2011.
  summary->SetBBLB("9");
  summary->SetSBND("2012");
  EXPECT_EQ(Day(summary->GetQSRQ()), "2011-01-01");
  EXPECT_EQ(summary->GetSBND(), "2011");
}

TEST_F(SummaryItem, DeclarationYearThatIsNoYearRaises) {
  summary->SetBBLB("1");
  summary->SetSBND("2011");
  // The text must be converted before either date is written. Otherwise a failed call could leave
  // a period with one old and one new end.
  EXPECT_THROW(summary->SetSBND("abcd"), ConvertError);
  EXPECT_EQ(Day(summary->GetQSRQ()), "2011-01-01");
  EXPECT_EQ(Day(summary->GetZZRQ()), "2011-12-31");
}

TEST_F(SummaryItem, DisplayTexts) {
  summary->SetBBLB("1");
  summary->SetSBND("2012");
  summary->SetSFGG(1);
  EXPECT_EQ(summary->GetPropDisplayText("BBLB"), "年度清算");
  EXPECT_EQ(summary->GetPropDisplayText("SFGG"), "是");
  // SBQJ is not among the property names listed above. It exists for display only and joins the
  // start and end dates with a hyphen.
  EXPECT_EQ(summary->GetPropDisplayText("SBQJ"), "2012-01-01-2012-12-31");
  EXPECT_EQ(summary->GetPropDisplayText("QSRQ"), "2012-01-01");
  EXPECT_EQ(summary->GetPropDisplayText("XM"), "");  // no taxpayer record
  // Reading an unknown name returns a message as the text instead of raising, so a caller can't
  // detect the mistake by catching an error.
  EXPECT_EQ(summary->GetPropDisplayText("NOSUCH"), "属性NOSUCH不存在");
  summary->SetSFGG(0);
  EXPECT_EQ(summary->GetPropDisplayText("SFGG"), "否");
}

TEST_F(SummaryItem, SetDisplayTexts) {
  summary->SetPropDisplayText("SFGG", "是");
  EXPECT_EQ(summary->GetSFGG(), 1);
  // A text that is neither of the two dictionary words raises nothing, and it must not switch the
  // flag off.
  summary->SetPropDisplayText("SFGG", "yes");
  EXPECT_EQ(summary->GetSFGG(), 1);
  summary->SetPropDisplayText("SFGG", "否");
  EXPECT_EQ(summary->GetSFGG(), 0);
  summary->SetPropDisplayText("BBLB", "离境清算");
  EXPECT_EQ(summary->GetBBLB(), "2");
  // The formula's name is read while ZHNS still holds its default of 3, then written back after
  // the value is set to 0. Getting 3 again proves that name and code match without the test having
  // to spell out the name.
  const std::string formula = summary->GetPropDisplayText("ZHNS");
  summary->SetZHNS(0);
  summary->SetPropDisplayText("ZHNS", formula);
  EXPECT_EQ(summary->GetZHNS(), 3);
  // Unlike SFGG, an unknown formula name raises, and the value set before it stays.
  EXPECT_THROW(summary->SetPropDisplayText("ZHNS", "没有这种公式"), ConvertError);
  EXPECT_EQ(summary->GetZHNS(), 3);
  summary->SetPropDisplayText("JNWFWDW1", "unit");
  // An unknown property name is ignored on writing, whereas reading its display text gives a
  // message.
  summary->SetPropDisplayText("NOSUCH", "x");
  EXPECT_EQ(summary->GetJNWFWDW1(), "unit");
}

TEST_F(SummaryItem, AssignFromCopiesRowsAndSharesWageItemsAndBonus) {
  Ref<TJWRYNDSBTaxSummaryItem> source = NewSummary();
  source->SetWYID("W1");
  source->SetBBLB("1");
  source->SetSBND("2011");
  source->SetSFGG(1);
  Ref<ITaxItem> wage = NewWageItem({{"SDYF", "201101"}});
  source->GetWageItems()->AddTaxItem(wage.get());
  Ref<ITaxItem> bonus = ReportManager()->BonusReport()->NewItem("0103");
  source->SetBonusItem(bonus.get());
  Ref<TJWRYNDSBTaxDetailItem> row = MakeRef<TJWRYNDSBTaxDetailItem>();
  SetFields(row.get(), {{"HZID", "W1"}, {"SDXM", "0101"}, {"MXSDYF", "201101"}, {"YNSE", "12.3456"}});
  source->GetDetailItems()->AddItem(row.get());

  Ref<TJWRYNDSBTaxSummaryItem> copy = NewSummary();
  // The copy shares the wage items and the bonus with the source but gets detail rows of its own,
  // so later edits to its rows stay out of the source.
  copy->AssignFrom(source.get());
  EXPECT_EQ(copy->GetWYID(), "W1");
  EXPECT_EQ(copy->GetSFGG(), 1);
  EXPECT_EQ(Day(copy->GetZZRQ()), "2011-12-31");
  ASSERT_EQ(copy->GetWageItems()->GetCount(), 1);
  EXPECT_EQ(copy->GetWageItems()->GetTaxItem(0).get(), wage.get());
  EXPECT_EQ(copy->GetBonusItem().get(), bonus.get());
  ASSERT_EQ(copy->GetDetailItems()->GetCount(), 1);
  Ref<IJWRYNDSBTaxDetailItem> copied = copy->GetDetailItems()->GetDetail(0);
  // The cast brings the concrete row to the interface type, so that both sides of the comparison
  // are pointers of the same type.
  EXPECT_NE(copied.get(), static_cast<IJWRYNDSBTaxDetailItem*>(row.get()));
  EXPECT_EQ(copied->GetYNSE(), Amount("12.3456"));
  // The copied row carries the same key, so a lookup by the source row's UniqueID finds it at
  // index 0.
  EXPECT_EQ(copy->GetDetailItems()->IndexOfUniqueID(row->GetUniqueID()), 0);
  copied->SetYNSE(Amount("1"));
  EXPECT_EQ(row->GetYNSE(), Amount("12.3456"));

  // Assigning from itself keeps what it has.
  copy->AssignFrom(copy.get());
  // Source and target are one object here, so emptying the target's lists before copying would
  // lose the rows. A count of 1 shows that they were neither lost nor doubled.
  EXPECT_EQ(copy->GetWageItems()->GetCount(), 1);
  EXPECT_EQ(copy->GetDetailItems()->GetCount(), 1);

  EXPECT_TRUE(copy->ClearChildren());
  // ClearChildren empties the lists but leaves them attached, so they can still be called
  // afterwards.
  EXPECT_EQ(copy->GetWageItems()->GetCount(), 0);
  EXPECT_EQ(copy->GetDetailItems()->GetCount(), 0);
}

TEST_F(SummaryItem, AssignFromAnotherKindCopiesOnlyTheProperties) {
  Ref<TJWRYNDSBTaxDetailItem> row = MakeRef<TJWRYNDSBTaxDetailItem>();
  SetFields(row.get(), {{"KJYWRID", "5"}, {"SDYF", "201206"}, {"BBLB", "1"}});
  summary->SetBonusItem(ReportManager()->BonusReport()->NewItem("0103").get());
  // A detail row shares just KJYWRID, SDYF and BBLB with a summary. It brings no attached objects,
  // so the bonus set before must survive.
  summary->AssignFrom(row.get());
  EXPECT_EQ(summary->GetKJYWRID(), 5);
  EXPECT_EQ(summary->GetSDYF(), "201206");
  EXPECT_EQ(summary->GetBBLB(), "1");
  EXPECT_TRUE(summary->GetBonusItem());
}

TEST_F(SummaryItem, ClearPropsNeedsNoCategory) {
  summary->SetBBLB("1");
  summary->SetSBND("2012");
  summary->ClearProps();
  EXPECT_EQ(summary->GetBBLB(), "");
  // Clearing sets ZHNS to 0 and does not restore the 3 that a new summary starts with.
  EXPECT_EQ(summary->GetZHNS(), 0);
}

// Builds a taxpayer record in which only the NSRID varies. The coded values are chosen to have
// dictionary names: ZZLX 2 and GJ 840 show as words in the test below.
Ref<INsrItem> Taxpayer(const char* nsrid) {
  Ref<host::TNsrItem> t = MakeRef<host::TNsrItem>();
  SetFields(t.get(), {{"NSRID", nsrid}, {"XM", "Anna Berg"}, {"ZZLX", "2"}, {"ZZHM", "P1234567"}, {"GJ", "840"},
                      {"LHSJ", "2011-03-15"}});
  return t;
}

TEST_F(SummaryItem, DisplayTextsOfTheTaxpayer) {
  summary->SetTaxpayer(Taxpayer("N1").get());
  EXPECT_EQ(summary->GetPropDisplayText("XM"), "Anna Berg");
  EXPECT_EQ(summary->GetPropDisplayText("ZZLX"), "外国护照");
  EXPECT_EQ(summary->GetPropDisplayText("ZZHM"), "P1234567");
  EXPECT_EQ(summary->GetPropDisplayText("GJ"), "美国");
  EXPECT_EQ(summary->GetPropDisplayText("LHSJ"), "2011-03-15");
  Ref<INsrItem> unknownArrival = Taxpayer("N2");
  // The date 1899-12-30 counts as no date, so it shows as empty text.
  unknownArrival->SetPropTextByName("LHSJ", "1899-12-30");
  summary->SetTaxpayer(unknownArrival.get());
  EXPECT_EQ(summary->GetPropDisplayText("LHSJ"), "");
}

TEST(SummaryItems, LookupsByWYIDSelectionAndAddAll) {
  // This test does not use the fixture, so it has to start the host itself.
  StartRecordsHost();
  Ref<TJWRYNDSBTaxSummaryItems> list = MakeRef<TJWRYNDSBTaxSummaryItems>();
  EXPECT_EQ(list->IndexOfWYID("A"), -1);
  EXPECT_FALSE(list->FindByWYID("A"));
  Ref<IJWRYNDSBTaxSummaryItems> none = list->SelectByNSRID("N1");
  // A selection without a match is an empty list, not a null reference, so callers can ask for its
  // count directly.
  ASSERT_TRUE(none);
  EXPECT_EQ(none->GetCount(), 0);

  // The list accepts a WYID twice. A stands at 0 and 2, and the lookup below returns the first of
  // them.
  for (const char* id : {"A", "B", "A"}) {
    Ref<TJWRYNDSBTaxSummaryItem> s = MakeRef<TJWRYNDSBTaxSummaryItem>();
    s->SetWYID(id);
    list->Add(s.get());
  }
  EXPECT_EQ(list->IndexOfWYID("A"), 0);
  EXPECT_EQ(list->IndexOfWYID("B"), 1);
  EXPECT_EQ(list->FindByWYID("B").get(), list->GetSummary(1).get());
  // The list holds indexes 0 to 2. One past the end gives an empty reference instead of raising.
  EXPECT_FALSE(list->GetSummary(3));
  // Summaries without a taxpayer record are never selected.
  EXPECT_EQ(list->SelectByNSRID("").get()->GetCount(), 0);

  // Selection by the taxpayer's NSRID shares the summaries.
  Ref<INsrItem> n1 = Taxpayer("N1");
  list->GetSummary(0)->SetTaxpayer(n1.get());
  list->GetSummary(1)->SetTaxpayer(Taxpayer("N2").get());
  list->GetSummary(2)->SetTaxpayer(n1.get());
  Ref<IJWRYNDSBTaxSummaryItems> selected = list->SelectByNSRID("N1");
  // The selection keeps the order of the list: of the three summaries, 0 and 2 match N1, and they
  // come out as 0 and 1.
  ASSERT_EQ(selected->GetCount(), 2);
  EXPECT_EQ(selected->GetSummary(0).get(), list->GetSummary(0).get());
  EXPECT_EQ(selected->GetSummary(1).get(), list->GetSummary(2).get());
  list->GetSummary(0)->SetTaxpayer(nullptr);

  // Adding a list to itself must settle the number of summaries first, since a loop that asked for
  // the growing count again would not end. Three become six, and the added entries are the same
  // objects, not copies.
  list->AddAll(list.get());
  EXPECT_EQ(list->GetCount(), 6);
  EXPECT_EQ(list->GetSummary(3).get(), list->GetSummary(0).get());
  list->AddAll(nullptr);
  EXPECT_EQ(list->GetCount(), 6);
}

TEST(QueryCondition, SevenTextsAndClearAll) {
  Ref<TJWRYNDSBQueryCondition> c = MakeRef<TJWRYNDSBQueryCondition>();
  const char* names[] = {"BBLB", "XM", "ZZLX", "ZZHM", "GJ", "QSRQ", "ZZRQ"};
  ASSERT_EQ(c->GetPropCount(), 7);
  for (int32_t i = 0; i < 7; ++i) {
    EXPECT_EQ(c->GetPropName(i), names[i]);
    // Each field gets a different text, written by index and read back by getter below, so two
    // fields mixed up would show.
    c->SetPropText(i, std::string("v") + names[i]);
  }
  EXPECT_EQ(c->GetXM(), "vXM");
  EXPECT_EQ(c->GetZZRQ(), "vZZRQ");
  c->ClearAll();
  for (int32_t i = 0; i < 7; ++i) EXPECT_EQ(c->GetPropText(i), "");
}

}  // namespace
}  // namespace kq::test
