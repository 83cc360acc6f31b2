// The taxpayer register over NSRJCXXZB, the operator's name and the report
// fill mode.
#include <gtest/gtest.h>

#include "host/host_services.h"
#include "host/nsr_item.h"
#include "host/nsr_items.h"
#include "host/report_fill_mode.h"
#include "kq/datetime.h"
#include "kq/errors.h"
#include "kq/host/code_dict.h"
#include "prop_values.h"
#include "register_fixture.h"

namespace kq::host {
namespace {

// Runs the register, the operator's name and the fill mode through the interfaces that Create
// obtains by QueryRef from the plain factory functions. SetUp adds five taxpayers, of whom N3
// belongs to another agent and the others differ in the columns that decide on qualifying. The
// tests address taxpayers by position as well as by id, so the order of the AddTaxpayer calls is
// part of what they expect.
template <class I>
Ref<I> Create(IUnknown* (*create)()) {
  Ref<IUnknown> obj = Ref<IUnknown>::Adopt(create());
  return QueryRef<I>(obj);
}

class TaxpayerRegisterTest : public test::RegisterTest {
 protected:
  void SetUp() override {
    RegisterTest::SetUp();
    // The last two arguments are a column list and the SQL values in the same order, so texts
    // carry their own quotes while numbers stand bare.
    AddTaxpayer("N1", 1, "LHSJ, NSRSBH, JNRZDWMC, JWZFFDZ", "'2012-03-15', 'SB1', '北京雇主', 'Main St. 1'");
    AddTaxpayer("N2", 1, "ZTBH", "1");
    AddTaxpayer("N3", 2);  // another agent's
    AddTaxpayer("N4", 1, "SFWJRY", "0");
    AddTaxpayer("N5", 1, "ECSBBZ", "0");
  }
  // Created with the fixture object, before SetUp adds a row; the lists therefore have to be read
  // from the table when they are asked for.
  Ref<ITaxNsrManager> register_ = Create<ITaxNsrManager>(&CreateTaxNsrManager);
};

// Goes by position, so comparing the result checks the order as well as the members.
std::vector<std::string> Ids(INsrItems& list) {
  std::vector<std::string> ids;
  for (int32_t i = 0; i < list.GetCount(); ++i) ids.push_back(list.GetNsrItem(i)->NSRID());
  return ids;
}

// N3 is missing from the agent's list, which moves N4 from index 3 to index 2 there.
TEST_F(TaxpayerRegisterTest, TheAgentsListAndTheListOfAllInTheirOrderOfEntry) {
  Ref<INsrItems> agent = register_->AgentTaxpayers();
  EXPECT_EQ(Ids(*agent), (std::vector<std::string>{"N1", "N2", "N4", "N5"}));
  Ref<INsrItems> all = register_->AllTaxpayers();
  EXPECT_EQ(Ids(*all), (std::vector<std::string>{"N1", "N2", "N3", "N4", "N5"}));
  EXPECT_EQ(all->IndexOfNSRID("N3"), 2);
  EXPECT_EQ(all->IndexOfNSRID("N9"), -1);
  EXPECT_EQ(register_->NewList()->GetCount(), 0);
}

TEST_F(TaxpayerRegisterTest, ATaxpayerQualifiesUnlessItsColumnsSayOtherwise) {
  Ref<INsrItems> all = register_->AllTaxpayers();
  struct Case {
    const char* nsrid;
    int32_t status;
    bool foreign;
    bool second;
  };
  // N1 names none of ZTBH, SFWJRY and ECSBBZ and still qualifies, so an absent value counts in the
  // taxpayer's favour. N2, N4 and N5 each fail by exactly one column.
  const Case cases[] = {{"N1", 0, true, true}, {"N2", 1, true, true}, {"N4", 0, false, true},
                        {"N5", 0, true, false}};
  for (const Case& c : cases) {
    Ref<INsrItem> item = all->GetNsrItem(all->IndexOfNSRID(c.nsrid));
    EXPECT_EQ(item->StatusNo(), c.status) << c.nsrid;
    EXPECT_EQ(item->ForeignFlag(), c.foreign) << c.nsrid;
    EXPECT_EQ(item->SecondFilingFlag(), c.second) << c.nsrid;
    auto* own = dynamic_cast<TNsrItem*>(item->GetObject());
    EXPECT_EQ(own->Qualifies(), c.status == 0 && c.foreign && c.second) << c.nsrid;
  }
}

TEST_F(TaxpayerRegisterTest, EveryColumnIsAPropertyByName) {
  Ref<INsrItem> n1 = register_->AgentTaxpayers()->GetNsrItem(0);
  EXPECT_EQ(n1->XM(), "Name N1");
  EXPECT_EQ(n1->ZZLX(), "2");
  EXPECT_EQ(n1->ZZHM(), "PN1");
  EXPECT_EQ(n1->GJ(), "840");
  EXPECT_EQ(n1->LHSJ(), EncodeDate(2012, 3, 15));
  EXPECT_EQ(n1->GetPropTextByName("NSRSBH"), "SB1");
  EXPECT_EQ(n1->GetPropTextByName("JNRZDWMC"), "北京雇主");
  // The lower-case name finds the column too: property names are matched without regard to case.
  EXPECT_EQ(n1->GetPropTextByName("jwzffdz"), "Main St. 1");
  EXPECT_EQ(n1->GetPropTextByName("KJYWRID"), "1");
  EXPECT_EQ(register_->AgentTaxpayers()->GetNsrItem(1)->LHSJ(), 0);  // not known
}

TEST(NsrItem, EveryPropertyKeepsItsValue) {
  // KJYWRID NSRID XM ZZLX ZZHM GJ LHSJ NSRSBH ZTBH SFWJRY ECSBBZ and the
  // thirteen texts of the units.
  test::ExpectEveryPropertyKeepsItsValue(*MakeRef<TNsrItem>(), "ITTTTTDTIBBTTTTTTTTTTTTT");
}

TEST_F(TaxpayerRegisterTest, IdentificationNumberOfTheTaxpayerWithTheDocument) {
  EXPECT_EQ(register_->SetIdentificationNumber("2", "PN2", "91-new"), 0);
  EXPECT_EQ(Cell("SELECT NSRSBH FROM NSRJCXXZB WHERE NSRID = 'N2'"), "91-new");
  // N1 has the same document type but another number, so this shows that the update touched only
  // the matching row.
  EXPECT_EQ(Cell("SELECT NSRSBH FROM NSRJCXXZB WHERE NSRID = 'N1'"), "SB1");
  EXPECT_EQ(register_->SetIdentificationNumber("1", "PN2", "x"), 1);  // other document type
  // The quote must reach the database as data. Were it to end the SQL text early, the statement
  // would fail and give -1 instead of 1, the answer for no match.
  EXPECT_EQ(register_->SetIdentificationNumber("2", "it's", "x"), 1);
  Sql("DROP TABLE NSRJCXXZB");
  EXPECT_EQ(register_->SetIdentificationNumber("2", "PN2", "x"), -1);
}

TEST_F(TaxpayerRegisterTest, TheIndexFollowsChangesOfTheList) {
  Ref<INsrItems> list = register_->AgentTaxpayers();
  // The ids run N1 N2 N4 N5, then N2 N4 N5 after the deletion and N5 N4 N2 after the exchange, so
  // the added N1 lands at 3. A lookup index not renewed after each step would give old positions.
  list->Delete(0);
  EXPECT_EQ(list->IndexOfNSRID("N1"), -1);
  EXPECT_EQ(list->IndexOfNSRID("N4"), 1);
  list->Exchange(0, 2);
  EXPECT_EQ(list->IndexOfNSRID("N5"), 0);
  Ref<INsrItem> n1 = register_->AllTaxpayers()->GetNsrItem(0);
  EXPECT_EQ(list->AddNsrItem(n1.get()), 3);
  EXPECT_EQ(list->IndexOfNSRID("N1"), 3);
  list->Clear();
  EXPECT_EQ(list->IndexOfNSRID("N1"), -1);
  list->Add(n1.get());
  EXPECT_EQ(list->IndexOfNSRID("N1"), 0);
}

// Unlike SetIdentificationNumber, which answers -1 for the same missing table, a list throws, so a
// failure can't pass for an empty register.
TEST_F(TaxpayerRegisterTest, AListFailsLoudlyWhenTheTableIsMissing) {
  Sql("DROP TABLE NSRJCXXZB");
  EXPECT_THROW(register_->AgentTaxpayers(), DatabaseError);
}

TEST_F(TaxpayerRegisterTest, OperatorNameIsASetting) {
  Ref<ICZYManager> operators = Create<ICZYManager>(&CreateCZYManager);
  EXPECT_EQ(operators->CurrentOperatorName(), "管理员");
  ASSERT_TRUE(parts().sysConfig->SetSetting("OperatorName", "张三"));
  // The same manager object sees the new value, so the name must not be kept from the first call.
  EXPECT_EQ(operators->CurrentOperatorName(), "张三");
}

TEST_F(TaxpayerRegisterTest, FillModeIsEmptyUnlessSet) {
  Ref<IReportFillModeManager> fill = Create<IReportFillModeManager>(&CreateReportFillModeManager);
  EXPECT_EQ(fill->GetFillMode(), "");
  SetReportFillMode("1");
  EXPECT_EQ(fill->GetFillMode(), "1");
  // Besides checking the way back to empty, this leaves no mode set for a test that runs later in
  // the process.
  SetReportFillMode("");
  EXPECT_EQ(fill->GetFillMode(), "");
}

}  // namespace
}  // namespace kq::host
