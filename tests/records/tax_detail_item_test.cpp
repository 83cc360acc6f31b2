// The detail row: its properties, new-record defaults, key and display texts.
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "kq/base/business_object.h"
#include "kq/errors.h"
#include "src/frame/services.h"
#include "src/records/settlement_store.h"
#include "src/records/tax_detail_item.h"
#include "src/records/tax_keys.h"
#include "tests/records/records_test_support.h"

namespace kq::test {
namespace {

class DetailItem : public testing::Test {
 protected:
  static void SetUpTestSuite() { StartRecordsHost(); }
  Ref<TJWRYNDSBTaxDetailItem> row = MakeRef<TJWRYNDSBTaxDetailItem>();
};

TEST_F(DetailItem, PropertiesInTheirOrder) {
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
  EXPECT_EQ(row->GetPropTextByName("FYKCBZ"), "4800.00");
  EXPECT_EQ(row->GetPropTextByName("IsChanged"), "0");
  EXPECT_EQ(row->DaysOfMonth(), 0);
}

TEST_F(DetailItem, AccessorsTouchOnlyTheirField) {
  row->SetYNSE(Amount("12.3456"));
  row->SetSDXM("0101");
  EXPECT_EQ(row->GetYNSE(), Amount("12.3456"));
  EXPECT_EQ(row->GetYBTSE(), Currency{});
  EXPECT_FALSE(row->GetIsChanged());
  row->SetTag("note");
  EXPECT_EQ(row->GetPropTextByName("Tag"), "note");
}

// The amounts share one compact store: each keeps its value, by name and by
// index, while the others are set (small and past four bytes), set back to
// zero, and copied with AssignFrom.
TEST_F(DetailItem, EveryAmountKeepsItsValueWhateverTheOthersDo) {
  std::vector<int32_t> amounts;
  for (int32_t i = 0; i < row->GetPropCount(); ++i)
    if (row->GetPropType(i) == kTypeCurrency) amounts.push_back(i);
  ASSERT_EQ(amounts.size(), 40u);
  const auto value = [](size_t k) {
    const int64_t raw = static_cast<int64_t>(k + 1) * 10001;
    return Currency::FromRaw(k % 3 == 0 ? raw << 32 : (k % 3 == 1 ? -raw : raw));
  };
  const auto expectAll = [&](IBusinessObject* r, const std::function<Currency(size_t)>& expected) {
    for (size_t k = 0; k < amounts.size(); ++k) {
      const int32_t at = amounts[k];
      EXPECT_EQ(std::get<Currency>(r->GetObject()->GetPropValue(at)), expected(k)) << r->GetPropName(at);
      EXPECT_EQ(AmountProp(r, r->GetPropName(at)), expected(k)) << r->GetPropName(at);
    }
  };
  for (size_t k = 0; k < amounts.size(); ++k) row->GetObject()->SetPropValue(amounts[k], value(k));
  expectAll(row.get(), value);
  EXPECT_EQ(row->GetYBTSE(), value(amounts.size() - 1));
  EXPECT_EQ(row->GetJNJZTS(), value(0));

  Ref<TJWRYNDSBTaxDetailItem> copy = MakeRef<TJWRYNDSBTaxDetailItem>();
  copy->AssignFrom(row.get());
  expectAll(copy.get(), value);

  // Every other amount back to zero, by name, in reverse order.
  for (size_t k = amounts.size(); k-- > 0;)
    if (k % 2 == 1) row->GetObject()->SetPropValue(row->IndexOfProp(row->GetPropName(amounts[k])), Currency{});
  expectAll(row.get(), [&](size_t k) { return k % 2 == 1 ? Currency{} : value(k); });
  expectAll(copy.get(), value);
  copy->AssignFrom(row.get());
  expectAll(copy.get(), [&](size_t k) { return k % 2 == 1 ? Currency{} : value(k); });
  EXPECT_EQ(copy->GetPropTextByName("SDXM"), row->GetSDXM());
}

Ref<TJWRYNDSBTaxDetailItem> KeyedRow(const char* sdxm, const char* month) {
  Ref<TJWRYNDSBTaxDetailItem> r = MakeRef<TJWRYNDSBTaxDetailItem>();
  r->SetKJYWRID(7);
  r->SetHZID("H1");
  r->SetSDXM(sdxm);
  r->SetMXSDYF(month);
  return r;
}

TEST_F(DetailItem, KeyOfWageAndBonusRows) {
  EXPECT_EQ(KeyedRow("0101", "201103")->GetUniqueID(), "7_H1_0101_201103");
  EXPECT_EQ(KeyedRow("0101", "201104")->GetUniqueID(), "7_H1_0101_201104");
  EXPECT_EQ(KeyedRow("0103", "201103")->GetUniqueID(), "7_H1_0103");
}

// The key's hash is that of its text, whatever the lengths of its parts,
// read fresh or kept.
TEST_F(DetailItem, KeyHashIsTheHashOfTheKeysText) {
  const char* hzids[] = {"", "H", "H1", "H1x", "H1xy", "6B382A32-9377-456A-83F1-0FF98F6A4D7C", "中文"};
  const char* months[] = {"", "2", "20110", "201103", "2011031"};
  for (const char* hzid : hzids) {
    for (const char* sdxm : {"0101", "0103", ""}) {
      for (const char* month : months) {
        Ref<TJWRYNDSBTaxDetailItem> r = MakeRef<TJWRYNDSBTaxDetailItem>();
        r->SetKJYWRID(-2147483647 - 1);
        r->SetHZID(hzid);
        r->SetSDXM(sdxm);
        r->SetMXSDYF(month);
        const uint64_t hash = r->KeyHash();
        const std::string key = r->GetUniqueID();
        EXPECT_EQ(DetailKeyHash(key), hash) << key;
        EXPECT_TRUE(r->HasKey(key)) << key;
        r->SetHZID(std::string(hzid) + "z");  // the key is kept: so is its hash
        EXPECT_EQ(r->KeyHash(), hash) << key;
        EXPECT_TRUE(r->HasKey(key)) << key;
      }
    }
  }
}

TEST_F(DetailItem, KeyIsKeptOnceRead) {
  Ref<TJWRYNDSBTaxDetailItem> r = KeyedRow("0101", "201103");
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
  EXPECT_EQ(row->GetPropDisplayText("DYTS"), "29");  // February 2012
  EXPECT_EQ(row->GetPropDisplayText("FYKCBZ"), "4800.00");
  EXPECT_EQ(row->GetPropDisplayText("NOSUCH"), "属性NOSUCH不存在");
}

TEST_F(DetailItem, SetDisplayTextTakesTheDictionaryCode) {
  row->SetPropDisplayText("BBLB", "离境清算");
  row->SetPropDisplayText("SKFDFS", "雇主比例负担");
  row->SetPropDisplayText("JZBL", "全额扣除");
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
  row->SetSKFDFS(2);
  try {
    row->SetPropDisplayText("SKFDFS", "没有这种方式");
    FAIL() << "no error";
  } catch (const ConvertError& e) {
    EXPECT_NE(std::string(e.what()).find("[TJWRYNDSBTaxDetailItem.SKFDFS]"), std::string::npos) << e.what();
    EXPECT_NE(std::string(e.what()).find("整型"), std::string::npos) << e.what();
  }
  EXPECT_EQ(row->GetSKFDFS(), 2);
}

TEST_F(DetailItem, DaysOfTheMonthAreKeptByTheCalculation) {
  SetFields(row.get(), {{"SDXM", "0101"}, {"MXSDYF", "202402"}, {"JNSDJNZF", "1000"}});
  ASSERT_EQ(row->CalcTax(0, nullptr), 0);
  EXPECT_EQ(row->DaysOfMonth(), 29);
  EXPECT_EQ(row->GetJWGZTS(), Amount("29"));
}

// A row of the host's monthly wage data copied into a detail row.
TEST_F(DetailItem, AssignedOtherTaxCopiesTheWageData) {
  row->SetSDYF("201206");
  Ref<ITaxItem> wage = NewWageItem({{"KJYWRID", "5"}, {"NSRID", "N1"}, {"SDYF", "201103"}, {"SDXM", "0101"},
                                    {"SRE_JN", "9000"}, {"SRE_JW", "1000"}, {"ZNJYF", "800"}, {"YXLZJZBL", "1"},
                                    {"YNSE", "300"}, {"SJYNSE", "280"}, {"YZJSE", "20"}, {"JNSDJNZF", "7000"},
                                    {"JNSDJWZF", "2000"}, {"JWSDJNZF", "500"}, {"JWSDJWZF", "500"},
                                    {"GZFDBL", "0.125"}, {"SKFDFS", "3"}, {"JNJZTS", "18.5"}});
  row->AssignedOtherTax(wage.get());
  EXPECT_EQ(row->GetMXSDYF(), "201103");  // the source's month
  EXPECT_EQ(row->GetSDYF(), "201206");
  EXPECT_EQ(row->GetKJYWRID(), 5);
  EXPECT_EQ(row->GetSDXM(), "0101");
  EXPECT_EQ(row->GetSKFDFS(), 3);
  EXPECT_EQ(row->GetZNJYFBT(), Amount("800"));
  EXPECT_EQ(row->GetJZBL(), "1");
  EXPECT_EQ(row->GetJNJZTS(), Amount("18.5"));
  EXPECT_EQ(row->GetGZFDBL(), Amount("0.125"));  // all four decimals
  // A source with SJYNSE holds the withheld tax in YNSE.
  EXPECT_EQ(row->GetYNSE(), Amount("300"));
  EXPECT_EQ(row->GetYKJSE(), Amount("300"));
  EXPECT_EQ(row->GetYBTSE(), Amount("-20"));
  // SRE_JN and SRE_JW are replaced by the split of formula 3.
  EXPECT_EQ(row->GetJNSD(), Amount("9500"));
  EXPECT_EQ(row->GetJWSD(), Amount("500"));
}

// The copy overwrites what the row held: an amount the source has as zero
// becomes zero, amounts of four and of eight bytes keep all their decimals
// whichever width the row stored before, and the key read before the copy
// stays the row's key.
TEST_F(DetailItem, AssignedOtherTaxOverwritesTheRowsAmountsAndKeepsItsKey) {
  row->SetJSGS(7);  // no split: the amounts stay as copied
  SetFields(row.get(), {{"KJYWRID", "2"}, {"SDXM", "0101"}, {"MXSDYF", "201101"}, {"JNJZTS", "5"},
                        {"ZFBT", "300000"}, {"XYF", "7"}, {"JZBL", "3"}});
  const std::string key = row->GetUniqueID();
  Ref<ITaxItem> wage = NewWageItem({{"KJYWRID", "5"}, {"SDYF", "201103"}, {"SDXM", "0101"}, {"ZFBT", "12.5"},
                                    {"HSBT", "500000.1234"}, {"XYF", "0.0001"}, {"YXLZJZBL", "1"}});
  row->AssignedOtherTax(wage.get());
  const struct {
    const char* name;
    const char* amount;
  } amounts[] = {{"JNJZTS", "0"}, {"ZFBT", "12.5"}, {"HSBT", "500000.1234"}, {"XYF", "0.0001"}, {"BQF", "0"}};
  for (const auto& a : amounts)
    EXPECT_EQ(std::get<Currency>(row->GetPropValue(row->IndexOfPropNamed(a.name))), Amount(a.amount)) << a.name;
  EXPECT_EQ(row->GetJZBL(), "1");
  EXPECT_EQ(row->GetKJYWRID(), 5);
  EXPECT_EQ(row->GetMXSDYF(), "201103");
  EXPECT_EQ(row->GetUniqueID(), key);
}

// The row before it is written holds what the table will: whole cents, of
// amounts of four and of eight bytes, a rounded-away amount as zero.
TEST_F(DetailItem, RoundToStoredLeavesWholeCents) {
  const struct {
    const char* name;
    const char* before;
    const char* after;
  } amounts[] = {{"JNJZTS", "7", "7"},         {"ZFBT", "12.3456", "12.35"}, {"HSBT", "500000.1234", "500000.12"},
                 {"XYF", "0.0001", "0"},       {"YBTSE", "-20.0049", "-20"}, {"BQF", "0", "0"},
                 {"MSXMHJ", "0.005", "0.01"}};
  for (const auto& a : amounts) row->SetPropValue(row->IndexOfPropNamed(a.name), Amount(a.before));
  RoundToStored(row.get());
  for (const auto& a : amounts)
    EXPECT_EQ(std::get<Currency>(row->GetPropValue(row->IndexOfPropNamed(a.name))), Amount(a.after)) << a.name;
}

TEST_F(DetailItem, AssignedOtherTaxKeepsTheSourceSplitForAnUnknownFormula) {
  row->SetJSGS(7);
  row->AssignedOtherTax(NewWageItem({{"SRE_JN", "9000"}, {"SRE_JW", "1000"}, {"JNSDJNZF", "7000"}}).get());
  EXPECT_EQ(row->GetJNSD(), Amount("9000"));
  EXPECT_EQ(row->GetJWSD(), Amount("1000"));
}

// A bonus row takes the income of the bonus month as paid in China.
TEST_F(DetailItem, AssignedOtherTaxOfTheBonus) {
  Ref<ITaxItem> bonus = ReportManager()->BonusReport()->NewItem("0103");
  SetFields(bonus.get(), {{"SDYF", "201112"}, {"SRE", "50000"}, {"JNSDJWZF", "1000"}});
  row->AssignedOtherTax(bonus.get());
  EXPECT_EQ(row->GetSDXM(), "0103");
  EXPECT_EQ(row->GetJNSDJNZF(), Amount("50000"));
  EXPECT_EQ(row->GetJNSD(), Amount("51000"));
  EXPECT_EQ(row->GetJWSD(), Amount("0"));
}

// A source whose values do not convert: the error is logged, not raised, and
// what was copied before it stays.
class TextAmountSource : public BusinessObjectImpl<IBusinessObject> {
 public:
  TextAmountSource() : BusinessObjectImpl(ClassProps()) {}
  static const PropList& ClassProps() {
    static const PropList list = BuildProps<TextAmountSource>(&TBusinessObject::ClassProps(), [](auto& b) {
      b.Int("KJYWRID", &TextAmountSource::kjywrid).Text("JNJZTS", &TextAmountSource::days).Text("HZID", &TextAmountSource::hzid);
    });
    return list;
  }
  std::string ClassName() const override { return "TextAmountSource"; }
  int32_t kjywrid = 9;
  std::string days = "abc";
  std::string hzid = "H9";
};

TEST_F(DetailItem, AssignedOtherTaxLogsAnErrorAndKeepsWhatWasCopied) {
  ClearHostLog();
  row->AssignedOtherTax(MakeRef<TextAmountSource>().get());
  EXPECT_EQ(row->GetKJYWRID(), 9);
  EXPECT_EQ(row->GetHZID(), "");
  EXPECT_NE(HostLogText().find("[TJWRYNDSBTaxDetailItem.AssignedOtherTax]"), std::string::npos);
  row->AssignedOtherTax(nullptr);
}

// A source of a class of its own: an amount read only through get, an
// integer, an amount member, then an integer property whose value passes 32
// bits (refused as its text is, stopping the copy) and an amount after it.
class MixedSource : public BusinessObjectImpl<IBusinessObject> {
 public:
  MixedSource() : BusinessObjectImpl(ClassProps()) {}
  static const PropList& ClassProps() {
    static const PropList list = BuildProps<MixedSource>(&TBusinessObject::ClassProps(), [](auto& b) {
      PropDescriptor xyf;
      xyf.name = "XYF";
      xyf.kind = PropKind::Currency;
      xyf.typeName = "Currency";
      xyf.get = [](const TBusinessObject&) { return PropValue(Currency::FromRaw(70001)); };
      b.Custom(xyf).Int("KJYWRID", &MixedSource::kjywrid).Amount("ZFBT", &MixedSource::zfbt);
      PropDescriptor wide;
      wide.name = "SKFDFS";
      wide.kind = PropKind::Integer;
      wide.typeName = "Integer";
      wide.get = [](const TBusinessObject&) { return PropValue(int64_t{5000000000}); };
      b.Custom(wide).Amount("BQF", &MixedSource::bqf);
    });
    return list;
  }
  std::string ClassName() const override { return "MixedSource"; }
  int32_t kjywrid = 7;
  Currency zfbt = Currency::FromRaw(-1234567);
  Currency bqf = Currency::FromRaw(10000);
};

TEST_F(DetailItem, AssignedOtherTaxCopiesEachKindOfEachSourceClass) {
  for (int round = 0; round < 2; ++round) {  // the second from the steps made for the class
    Ref<TJWRYNDSBTaxDetailItem> target = MakeRef<TJWRYNDSBTaxDetailItem>();
    target->SetJSGS(7);
    SetFields(target.get(), {{"SKFDFS", "2"}, {"BQF", "9"}});
    ClearHostLog();
    target->AssignedOtherTax(MakeRef<MixedSource>().get());
    EXPECT_EQ(target->GetXYF(), Currency::FromRaw(70001));
    EXPECT_EQ(target->GetKJYWRID(), 7);
    EXPECT_EQ(target->GetZFBT(), Currency::FromRaw(-1234567));
    EXPECT_EQ(target->GetSKFDFS(), 2);
    EXPECT_EQ(target->GetBQF(), Amount("9"));
    EXPECT_NE(HostLogText().find("[TJWRYNDSBTaxDetailItem.AssignedOtherTax]"), std::string::npos);
    // A wage item between the two: its own steps.
    row->AssignedOtherTax(NewWageItem({{"KJYWRID", "5"}, {"SKFDFS", "3"}, {"BQF", "4"}}).get());
    EXPECT_EQ(row->GetKJYWRID(), 5);
    EXPECT_EQ(row->GetSKFDFS(), 3);
    EXPECT_EQ(row->GetBQF(), Amount("4"));
  }
}

}  // namespace
}  // namespace kq::test
