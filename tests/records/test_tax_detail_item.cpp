// The detail row: its properties, new-record defaults, key and display texts.
#include <gtest/gtest.h>

#include "kq/errors.h"
#include "src/records/tax_detail_item.h"
#include "tests/records/records_test_support.h"

namespace kq::test {
namespace {

// Every test starts with a new row of its own, still holding the defaults of a new record.
class DetailItem : public testing::Test {
 protected:
  // The host must run before a row is made, because a new row asks it for the default donation
  // kind.
  static void SetUpTestSuite() { StartRecordsHost(); }
  Ref<TJWRYNDSBTaxDetailItem> row = MakeRef<TJWRYNDSBTaxDetailItem>();
};

TEST_F(DetailItem, PropertiesInTheirOrder) {
  // The names are compared index by index, so this list fixes the order as well as the set of
  // properties.
  const char* names[] = {
      "KJYWRID", "HZID", "SDYF", "MXSDYF", "SDXM", "BBLB", "JNJZTS", "JWGXTS", "JWGRXJTS", "JWPXTS", "QTTS",
      "JNGZTS", "JWGZTS", "JNSD", "JWSD", "ZFBT", "HSBT", "XYF", "BQF", "CCBT", "TQF", "YYPXF", "ZNJYFBT",
      "QTFY", "JNSDJNZF", "JNSDJWZF", "JWSDJNZF", "JWSDJWZF", "MSSD", "SKFDFS", "GZFDSE", "GZFDBL", "SRE_CJ",
      "SRE", "SQKCXMHJ", "FYKCBZ", "SJJZE", "JZBL", "ZYKCJZE", "WDKJZE", "YNSSDE", "SL", "SSKCS", "MSXMHJ",
      "YNSE", "YKJSE", "YZJSE", "YBTSE", "JSGS", "IsDataFromGZXJ", "IsTemp", "IsExistGZXJ", "XHBS",
      "UniqueID", "IsChanged", "Tag"};
  ASSERT_EQ(row->GetPropCount(), static_cast<int32_t>(std::size(names)));
  for (int32_t i = 0; i < row->GetPropCount(); ++i) EXPECT_EQ(row->GetPropName(i), names[i]) << i;
  EXPECT_EQ(row->GetPropType(row->IndexOfProp("JNJZTS")), kTypeCurrency);
  EXPECT_EQ(row->GetPropType(row->IndexOfProp("SKFDFS")), kTypeInteger);
  EXPECT_EQ(row->GetPropType(row->IndexOfProp("IsTemp")), kTypeEnum);
  EXPECT_EQ(row->GetPropType(row->IndexOfProp("UniqueID")), kTypeText);
}

TEST_F(DetailItem, NewRecordDefaults) {
  EXPECT_EQ(row->GetFYKCBZ(), Amount("4800"));
  EXPECT_EQ(row->GetJSGS(), 3);
  EXPECT_EQ(row->GetXHBS(), -1);
  EXPECT_FALSE(row->GetIsChanged());
  EXPECT_EQ(row->GetJZBL(), "2");  // the host's default donation kind
  EXPECT_EQ(row->GetSKFDFS(), 0);
  EXPECT_EQ(row->GetYNSE(), Currency{});
  // As text an amount has two decimals, and a flag that is off reads 0.
  EXPECT_EQ(row->GetPropTextByName("FYKCBZ"), "4800.00");
  EXPECT_EQ(row->GetPropTextByName("IsChanged"), "0");
  // The number of days stays 0 until CalcTax has run; see the last test of this suite.
  EXPECT_EQ(row->DaysOfMonth(), 0);
}

TEST_F(DetailItem, AccessorsTouchOnlyTheirField) {
  row->SetYNSE(Amount("12.3456"));
  row->SetSDXM("0101");
  EXPECT_EQ(row->GetYNSE(), Amount("12.3456"));
  EXPECT_EQ(row->GetYBTSE(), Currency{});
  // Setters are plain stores: setting YNSE neither recalculates YBTSE nor marks the row as
  // changed.
  EXPECT_FALSE(row->GetIsChanged());
  row->SetTag("note");
  EXPECT_EQ(row->GetPropTextByName("Tag"), "note");
}

// Makes a row with all the parts of its key filled in. It must not read the key itself, since the
// first read fixes it.
Ref<TJWRYNDSBTaxDetailItem> KeyedRow(const char* sdxm, const char* month) {
  Ref<TJWRYNDSBTaxDetailItem> r = MakeRef<TJWRYNDSBTaxDetailItem>();
  r->SetKJYWRID(7);
  r->SetHZID("H1");
  r->SetSDXM(sdxm);
  r->SetMXSDYF(month);
  return r;
}

TEST_F(DetailItem, KeyOfWageAndBonusRows) {
  // The key joins KJYWRID, HZID, SDXM and MXSDYF with underscores.
  EXPECT_EQ(KeyedRow("0101", "201103")->GetUniqueID(), "7_H1_0101_201103");
  EXPECT_EQ(KeyedRow("0101", "201104")->GetUniqueID(), "7_H1_0101_201104");
  // For 0103 the month is left out, so rows of that kind with equal KJYWRID and HZID share one key
  // whatever their month.
  EXPECT_EQ(KeyedRow("0103", "201103")->GetUniqueID(), "7_H1_0103");
}

TEST_F(DetailItem, KeyIsKeptOnceRead) {
  Ref<TJWRYNDSBTaxDetailItem> r = KeyedRow("0101", "201103");
  // This read builds the key and fixes it. Without it the key would first be built at the end of
  // the test, from fields that have been changed and cleared by then.
  EXPECT_EQ(r->GetPropTextByName("UniqueID"), "7_H1_0101_201103");
  r->SetMXSDYF("201112");
  r->SetPropTextByName("UniqueID", "other");  // read-only: ignored
  r->ClearProps();
  EXPECT_EQ(r->GetUniqueID(), "7_H1_0101_201103");
}

TEST_F(DetailItem, DisplayTextsOfCodedFields) {
  row->SetBBLB("1");
  row->SetSKFDFS(1);
  row->SetMXSDYF("201202");
  EXPECT_EQ(row->GetPropDisplayText("BBLB"), "年度清算");
  EXPECT_EQ(row->GetPropDisplayText("SKFDFS"), "不含税");
  EXPECT_EQ(row->GetPropDisplayText("JZBL"), "限额扣除");
  EXPECT_FALSE(row->GetPropDisplayText("JSGS").empty());
  // DYTS is not a listed property; its text is worked out from MXSDYF, here 201202 in a leap year.
  EXPECT_EQ(row->GetPropDisplayText("DYTS"), "29");  // February 2012
  EXPECT_EQ(row->GetPropDisplayText("FYKCBZ"), "4800.00");
  EXPECT_EQ(row->GetPropDisplayText("NOSUCH"), "属性NOSUCH不存在");
}

TEST_F(DetailItem, SetDisplayTextTakesTheDictionaryCode) {
  row->SetPropDisplayText("BBLB", "离境清算");
  row->SetPropDisplayText("SKFDFS", "雇主比例负担");
  row->SetPropDisplayText("JZBL", "全额扣除");
  // The name is taken while JSGS still has its default of 3. Resetting the field to 0 then makes
  // sure that the 3 expected below comes from looking up the name.
  const std::string formulaName = row->GetPropDisplayText("JSGS");
  row->SetJSGS(0);
  row->SetPropDisplayText("JSGS", formulaName);
  row->SetPropDisplayText("NOSUCH", "x");  // ignored
  row->SetPropDisplayText("Tag", "t");
  EXPECT_EQ(row->GetBBLB(), "2");
  EXPECT_EQ(row->GetSKFDFS(), 3);
  EXPECT_EQ(row->GetJZBL(), "1");
  EXPECT_EQ(row->GetJSGS(), 3);
  EXPECT_EQ(row->GetTag(), "t");
}

TEST_F(DetailItem, UnknownModeNameIsAnIntegerConversionError) {
  // Starts from 2 rather than the default 0, so that the last check can tell a value that was kept
  // from one that was reset.
  row->SetSKFDFS(2);
  try {
    row->SetPropDisplayText("SKFDFS", "没有这种方式");
    // Reports the case where nothing is raised; without it the catch block would be skipped and
    // its checks would pass unnoticed.
    FAIL() << "no error";
  } catch (const ConvertError& e) {
    // The message has to name the class and the property, and the type the text could not be
    // converted to, so that a user can find the field.
    EXPECT_NE(std::string(e.what()).find("[TJWRYNDSBTaxDetailItem.SKFDFS]"), std::string::npos) << e.what();
    EXPECT_NE(std::string(e.what()).find("整型"), std::string::npos) << e.what();
  }
  EXPECT_EQ(row->GetSKFDFS(), 2);
}

TEST_F(DetailItem, DaysOfTheMonthAreKeptByTheCalculation) {
  // February 2024 has 29 days. No day counts are given, and after the calculation JWGZTS holds the
  // whole month.
  SetFields(row.get(), {{"SDXM", "0101"}, {"MXSDYF", "202402"}, {"JNSDJNZF", "1000"}});
  ASSERT_EQ(row->CalcTax(0, nullptr), 0);
  EXPECT_EQ(row->DaysOfMonth(), 29);
  EXPECT_EQ(row->GetJWGZTS(), Amount("29"));
}

}  // namespace
}  // namespace kq::test
