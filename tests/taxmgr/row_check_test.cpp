// The row check of a summary with its rules in order, the translation of
// coded fields, the wage items of a month or row, and the conversion of a row
// into the host's wage data.
#include "host/tax_item.h"
#include "src/frame/services.h"
#include "tests/taxmgr/tax_manager_fixture.h"

namespace kq::test {
namespace {

using Fields = std::vector<std::pair<std::string, std::string>>;

// Checks a summary's row rules and conversions against a single wage item for March 2013. SetUp
// adds that item to the summary by hand, and Row builds a detail row that agrees with it in every
// compared amount. A test then overrides a few fields, so a refusal can be traced to the one rule
// those fields break. The other tests use the same pair for wage lookups and for copying a row
// into a new wage item.
class RowCheck : public TaxManagerTest {
 protected:
  void SetUp() override {
    TaxManagerTest::SetUp();
    Import(host::ImportKind::Taxpayers, "NSRID,XM,ZZLX,ZZHM,GJ\nN001,Alice O'Brien,2,P001,840\n");
    summary = manager().NewSummaryItem();
    summary->SetTaxpayer(Taxpayer("N001").get());
    wage = ReportManager()->WageReport()->NewItem("0101");
    // These amounts are the limits of the rules: a row's incomes may not fall below them and its
    // allowances may not exceed them. The education allowance is ZNJYF here but ZNJYFBT on a row.
    Set(wage.get(), {{"NSRID", "N001"}, {"SDYF", "201303"}, {"JNSDJNZF", "1000"}, {"JWSDJWZF", "500"},
                     {"ZFBT", "300"}, {"ZNJYF", "200"}, {"QTFY", "100"}});
    summary->GetWageItems()->Add(wage.get());
  }

  static void Set(IBusinessObject* o, const Fields& fields) {
    for (const auto& [name, value] : fields) o->SetPropTextByName(name, value);
  }
  // A row of March 2013 that matches the wage item, changed by fields.
  Ref<IJWRYNDSBTaxDetailItem> Row(const Fields& fields, const std::string& sdxm = "0101") {
    Ref<IJWRYNDSBTaxDetailItem> row = manager().NewDetailItem();
    // IsExistGZXJ set to 1 switches on the comparison with the wage item; with 0 the allowances
    // and the employer's share go unchecked.
    Set(row.get(), {{"MXSDYF", "201303"}, {"SDXM", sdxm}, {"JNSDJNZF", "1000"}, {"JWSDJWZF", "500"},
                    {"ZFBT", "300"}, {"ZNJYFBT", "200"}, {"QTFY", "100"}, {"IsExistGZXJ", "1"}});
    // Applied after the defaults, so a field given by the test replaces the matching value.
    Set(row.get(), fields);
    return row;
  }

  Ref<IJWRYNDSBTaxSummaryItem> summary;
  Ref<ITaxItem> wage;
};

TEST_F(RowCheck, TheRulesInTheirOrder) {
  // The limits themselves pass. Days of 20 + 5 + 3 + 3 = 31 fit March, but 20 + 8.5 = 28.5 exceeds
  // February's 28. Taxes of 60 + 40 equal the 100 due and pass, while 60 + 40.01 is refused. An
  // employer's share of 1 means 100%, so 1.01 fails, and it is tested only when SKFDFS is 3.
  struct Case {
    const char* what;
    Fields fields;
    // 0101 is a wage row and 0103 a bonus row. A bonus is named in the messages instead of a
    // month, and SKFDFS 2 is refused for it.
    const char* sdxm;
    bool passes;
    // Names the field at fault. The day-count rule adds up several fields and reports an empty
    // name, so a caller must look at the result and not at this text.
    const char* field;
    const char* message;
  } cases[] = {
      {"a matching row", {}, "0101", true, "", ""},
      {"28.5 days in a February of 28",
       {{"MXSDYF", "201302"}, {"JNJZTS", "20"}, {"QTTS", "8.5"}, {"IsExistGZXJ", "0"}},
       "0101", false, "", "实际境内工作天数不能大于当月天数，[2月]实际境内工作天数[28.5]，不符合规范。"},
      {"31 days in March", {{"JNJZTS", "20"}, {"JWGXTS", "5"}, {"JWGRXJTS", "3"}, {"JWPXTS", "3"}}, "0101", true, "", ""},
      {"taxes paid a cent over the tax due", {{"YNSE", "100"}, {"YKJSE", "60"}, {"YZJSE", "40.01"}}, "0101", false,
       "YNSE", "3月【个人所得税清算表】申报的【已扣缴税额】 + 【已自缴税额】不能大于【应纳税额】。"},
      {"taxes paid equal to the tax due", {{"YNSE", "100"}, {"YKJSE", "60"}, {"YZJSE", "40"}}, "0101", true, "", ""},
      {"the bonus overpaid", {{"YKJSE", "1"}, {"SKFDFS", "0"}}, "0103", false, "YNSE",
       "全年一次性奖金申报的【已扣缴税额】 + 【已自缴税额】不能大于【应纳税额】。"},
      {"no wage data: allowances and share unchecked",
       {{"IsExistGZXJ", "0"}, {"ZFBT", "99999"}, {"SKFDFS", "3"}, {"GZFDBL", "5"}}, "0101", true, "", ""},
      {"domestic income paid in China below the report's", {{"JNSDJNZF", "999.99"}}, "0101", false, "JNSDJNZF",
       "【工资薪金所得确认书】申报的收入额不能小于【正常工资薪金收入】申报的收入额，[3月]：[境内所得-境内支付]所填金额不符合规范"},
      {"foreign income paid abroad below the report's", {{"JWSDJWZF", "499"}}, "0101", false, "JWSDJWZF",
       "【工资薪金所得确认书】申报的收入额不能小于【正常工资薪金收入】申报的收入额，[3月]：[境外所得-境外支付]所填金额不符合规范"},
      {"housing above the report's", {{"ZFBT", "300.01"}}, "0101", false, "ZFBT",
       "3月【免税所得确认书】申报的住房补贴不能大于【正常工资薪金收入】申报的住房补贴。"},
      {"children's education against ZNJYF", {{"ZNJYFBT", "201"}}, "0101", false, "ZNJYFBT",
       "3月【免税所得确认书】申报的子女教育费补贴不能大于【正常工资薪金收入】申报的子女教育费补贴。"},
      {"other allowances", {{"QTFY", "101"}}, "0101", false, "QTFY",
       "3月【免税所得确认书】申报的其他费用补贴不能大于【正常工资薪金收入】申报的其他费用。"},
      {"a bonus with a fixed employer amount", {{"SKFDFS", "2"}}, "0103", false, "SKFDFS",
       "全年一次性奖金的税款负担方式只能选择含税和不含税"},
      {"a bonus taxed exclusive", {{"SKFDFS", "1"}}, "0103", true, "", ""},
      {"the employer bears all of the tax", {{"SKFDFS", "3"}, {"GZFDBL", "1"}}, "0101", true, "", ""},
      {"the employer bears more than all of it", {{"SKFDFS", "3"}, {"GZFDBL", "1.01"}}, "0101", false, "GZFDBL",
       "雇主负担税款比例不能大于100%。"},
      {"a large share outside the proportional mode", {{"SKFDFS", "2"}, {"GZFDBL", "100"}}, "0101", true, "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The marker shows that a passing check leaves both outputs untouched instead of clearing
    // them.
    std::string field = "before", message = "before";
    EXPECT_EQ(summary->CheckRow(Row(c.fields, c.sdxm).get(), field, message), c.passes);
    EXPECT_EQ(field, c.passes ? "before" : c.field);
    EXPECT_EQ(message, c.passes ? "before" : c.message);
  }
}

TEST_F(RowCheck, ARowWithoutItsWageItemFailsSilently) {
  std::string field = "f", message = "m";
  // April has no wage item while the row claims one exists. The check fails without giving a
  // reason, so a caller that shows the message would show whatever it held before.
  EXPECT_FALSE(summary->CheckRow(Row({{"MXSDYF", "201304"}}).get(), field, message));
  EXPECT_EQ(field + message, "fm");
  EXPECT_FALSE(summary->CheckRow(nullptr, field, message));
}

TEST_F(RowCheck, CodedFieldsTranslateBothWays) {
  struct Case {
    const char* field;
    const char* code;
    // Names are matched back to codes as well, so within a field each must be unique.
    const char* name;
  } cases[] = {{"SKFDFS", "1", "不含税"}, {"skfdfs", "3", "雇主比例负担"}, {"ZZLX", "2", "外国护照"},
               {"JZBL", "2", "限额扣除"}};
  // The lower-case skfdfs among the cases shows that the field name is matched without regard to
  // case.
  for (const Case& c : cases) {
    EXPECT_EQ(summary->TranslateCode(c.field, c.code, true), c.name);
    EXPECT_EQ(summary->TranslateCode(c.field, c.name, false), c.code);
  }
  // A field that is not translated gives its input back unchanged.
  EXPECT_EQ(summary->TranslateCode("BBLB", "1", true), "1");
}

TEST_F(RowCheck, WageItemsOfAMonthAndOfARow) {
  EXPECT_EQ(summary->GetWageItemByMonth("201303").get(), wage.get());
  // The lookup by month ignores the year: 201403 finds the item of 201303.
  EXPECT_EQ(summary->GetWageItemByMonth("201403").get(), wage.get());  // the same month number
  EXPECT_FALSE(summary->GetWageItemByMonth("201304"));
  EXPECT_EQ(summary->GetWageItemOfRow(Row({}).get()).get(), wage.get());
  // The lookup by row compares year and month, so the 201403 accepted above finds nothing here.
  EXPECT_FALSE(summary->GetWageItemOfRow(Row({{"MXSDYF", "201403"}}).get()));
  EXPECT_FALSE(summary->GetWageItemOfRow(nullptr));
  // The index is read from the row's XHBS; this row was never added to the summary.
  EXPECT_EQ(summary->IndexOfRow(Row({{"XHBS", "7"}}).get()), 7);
}

TEST_F(RowCheck, ARowConvertsIntoWageData) {
  Ref<ITaxItem> target = ReportManager()->WageReport()->NewItem("0101");
  // Several values arrive under another name: JZBL as YXLZJZBL, JNSD as SRE_JN, JWSD as SRE_JW,
  // YKJSE as SJYNSE and JSGS as SYGS.
  Ref<IJWRYNDSBTaxDetailItem> row = Row({{"JZBL", "1"}, {"JNSD", "1500"}, {"JWSD", "20"}, {"YKJSE", "88"},
                                         {"JSGS", "2"}, {"SQKCXMHJ", "12.3456"}, {"MSSD", "600"}, {"SDYF", "201403"}});
  summary->ConvertToWageData(7, row.get(), target.get());
  struct Expect {
    const char* prop;
    const char* text;
  } expected[] = {{"JNSDJNZF", "1000.00"}, {"ZNJYF", "200.00"}, {"YXLZJZBL", "1"},   {"SRE_JN", "1500.00"},
                  {"SRE_JW", "20.00"},     {"SJYNSE", "88.00"}, {"SYGS", "2"},       {"SDYF", "201403"}};
  for (const Expect& e : expected) EXPECT_EQ(target->GetPropTextByName(e.prop), e.text) << e.prop;
  // The data kind and the calculated flag are read from the host's concrete class behind the
  // interface.
  host::TTaxItem* item = dynamic_cast<host::TTaxItem*>(target->GetObject());
  ASSERT_TRUE(item);
  // The first argument of the conversion is stored as the item's data kind.
  EXPECT_EQ(item->DataKind(), 7);
  EXPECT_FALSE(item->Calculated());
  // Raw values count ten-thousandths, so 12.3456 is 123456. A copy through two-decimal text would
  // give 12.35, or 123500.
  EXPECT_EQ(target->SQKCXMHJ().raw, 123456);  // all four decimals
  EXPECT_EQ(target->MSSD().raw, 6000000);
  summary->ConvertToWageData(7, nullptr, target.get());  // logged, nothing else
  // No result is checked after these two calls; the test requires only that they return.
  summary->ConvertReserved(7, row.get(), target.get());
}

}  // namespace
}  // namespace kq::test
