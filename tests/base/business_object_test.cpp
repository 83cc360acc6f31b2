/*
 * Checks how a business object reads and writes its properties as text, by name and by index, and
 * how values are copied between objects. Most tests write text through the interface pointer and
 * then look at the record's own field, or set the field and read the text, so that the two
 * directions are checked apart. Failed writes must raise an error with an exact message and leave
 * the old value. The remaining tests cover the property table's serial, reference counting,
 * ClearProps and AssignFrom between two record types.
 */
#include "kq/base/business_object.h"

#include <gtest/gtest.h>

#include "kq/errors.h"
#include "tests/base/test_records.h"

namespace kq {
namespace {

using test::TPayRecord;
using test::TSummaryRecord;

// GoogleTest builds a new fixture for each test, so a value left in rec by one test does not reach
// the next.
class BusinessObjectTest : public ::testing::Test {
 protected:
  Ref<TPayRecord> rec = MakeRef<TPayRecord>();
  // A plain pointer to the object that rec owns. It adds no reference, which the count of 1 in
  // ObjectIdentityCountAndAttachedText relies on, and it must be declared after rec because its
  // initializer reads it.
  IBusinessObject* bo = rec.get();

  // The message raised when text is written to the property, or "" when none.
  std::string ErrorOf(const std::string& prop, const std::string& text) {
    // Errors are caught by their common base, so this helper checks the message alone; tests that
    // care about the exception type use EXPECT_THROW.
    try {
      bo->SetPropTextByName(prop, text);
    } catch (const Error& e) {
      return e.what();
    }
    return "";
  }
};

// Amounts are held as a count of ten-thousandths. "0.00005" is half a unit and goes to the even 0,
// "0.00015" is one and a half units and goes to the even 2, and "12.34567" is 123456.7 units and
// becomes 123457.
TEST_F(BusinessObjectTest, AmountTextIsStoredExactly) {
  struct Case {
    const char* text;
    int64_t raw;
  } cases[] = {
      {"1,234.50", 12345000}, {"￥1,234.50", 12345000}, {" ￥ 1,234.5 ", 12345000},          {"", 0}, {"   ", 0},
      {"-0.5", -5000},        {"12.34567", 123457},  // beyond four decimals: half to even
      {"0.00005", 0},         {"0.00015", 2},           {"922337203685477.5807", INT64_MAX},
  };
  for (const Case& c : cases) {
    // Starting from -1 proves that the write took place: without it, the empty and blank texts,
    // which must store 0, could pass on a value that was already 0.
    rec->sre = Currency::FromRaw(-1);
    bo->SetPropTextByName("SRE", c.text);
    EXPECT_EQ(rec->sre.raw, c.raw) << c.text;
  }
}

TEST_F(BusinessObjectTest, AmountsAndFloatsReadWithTwoDecimals) {
  struct Case {
    int64_t raw;
    const char* text;
  } cases[] = {
      {12345000, "1234.50"}, {0, "0.00"}, {12345, "1.23"}, {12350, "1.24"},
      {-12350, "-1.24"},     {5, "0.00"}, {-49, "0.00"},   {-50, "-0.01"},
  };
  for (const Case& c : cases) {
    // Reading rounds halves away from zero, unlike writing: 12350 is 1.2350 and shows as 1.24, and
    // -50 is -0.0050 and shows as -0.01. A value that rounds to zero, such as -49, loses its minus
    // sign.
    rec->sre = Currency::FromRaw(c.raw);
    EXPECT_EQ(bo->GetPropTextByName("SRE"), c.text) << c.raw;
  }
  // A floating-point property takes the amount's four decimals.
  bo->SetPropTextByName("SL", "1234.56789");
  EXPECT_DOUBLE_EQ(rec->sl, 1234.5679);
  // The text is rounded from the stored 1234.5679 to two decimals, so writing this text back would
  // lose digits.
  EXPECT_EQ(bo->GetPropTextByName("SL"), "1234.57");
  struct FloatCase {
    double value;
    const char* text;
  } floats[] = {
      {2.675, "2.68"},  // just below in binary; its fifteen digits read 2.675
      {-1.005, "-1.01"},
      {0.005, "0.01"},
      {0.004, "0.00"},
      {-0.004, "0.00"},
      {123456789.125, "123456789.13"},
      {0, "0.00"},
  };
  for (const FloatCase& c : floats) {
    // Setting the field directly skips the four-decimal rounding of a text write, so these cases
    // test the reading side alone.
    rec->sl = c.value;
    EXPECT_EQ(bo->GetPropTextByName("SL"), c.text) << c.value;
  }
}

// Halves go to the even neighbour: 12.5 gives 12 while 13.5 gives 14. Surrounding blanks and an
// exponent such as "1e3" are accepted.
TEST_F(BusinessObjectTest, IntegerTextRoundsHalfToEvenAndIsRangeChecked) {
  struct Case {
    const char* text;
    int32_t value;
  } cases[] = {{"12.5", 12}, {"13.5", 14}, {"-2.5", -2}, {" 7 ", 7}, {"2147483647", INT32_MAX}, {"1e3", 1000}};
  for (const Case& c : cases) {
    bo->SetPropTextByName("KJYWRID", c.text);
    EXPECT_EQ(rec->kjywrid, c.value) << c.text;
  }
  // A double cannot hold this value exactly, so a conversion that went through floating point
  // would fail here.
  bo->SetPropTextByName("XH", "9223372036854775807");
  EXPECT_EQ(rec->xh, INT64_MAX);

  // A known value is set before the two failing writes, so that the check after them can show
  // neither one touched it.
  rec->kjywrid = 5;
  EXPECT_EQ(ErrorOf("KJYWRID", "9999999999"), "给[TPayRecord.KJYWRID]属性赋值异常，[9999999999]数据过大或者过小。");
  // The name was passed in lower case, yet the message shows it as the property table declares it.
  EXPECT_EQ(ErrorOf("kjywrid", "12a"), "给[TPayRecord.KJYWRID]属性赋值异常，[12a]不是正确的整型数据格式。");
  EXPECT_EQ(rec->kjywrid, 5) << "a failed write keeps the previous value";
  EXPECT_EQ(bo->GetPropTextByName("KJYWRID"), "5");
}

TEST_F(BusinessObjectTest, ConversionErrorsKeepTheirKindAndNameTheLabel) {
  struct Case {
    const char* prop;
    const char* text;
    const char* label;
  } cases[] = {
      {"SRE", "abc", "金额"},  {"SL", "1.2.3", "金额"}, {"SFSB", "yes", "布尔"}, {"ZT", "maybe", "三态"},
      {"JSGS", "gsX", "枚举"}, {"QSRQ", "abc", "日期"}, {"SJ", "25:00", "时间"}, {"CJSJ", "x", "日期/时间"},
  };
  for (const Case& c : cases) {
    // The message carries the property's declared name, the rejected text as it was given and a
    // label for the kind of value; a time property, for example, says 时间.
    const std::string expected =
        std::string("给[TPayRecord.") + c.prop + "]属性赋值异常，[" + c.text + "]不是正确的" + c.label + "数据格式。";
    EXPECT_EQ(ErrorOf(c.prop, c.text), expected);
  }
  // An unreadable amount raises ConvertError and a bad boolean raises PropConvertError, while
  // "1e30" is a readable number that no amount can hold and so raises RangeError.
  EXPECT_THROW(bo->SetPropTextByName("SRE", "abc"), ConvertError);
  EXPECT_THROW(bo->SetPropTextByName("SFSB", "yes"), PropConvertError);
  EXPECT_THROW(bo->SetPropTextByName("SRE", "1e30"), RangeError);
}

TEST_F(BusinessObjectTest, OrdinalsReadAndWriteByName) {
  for (const char* t : {"TRUE", "true", "True", "1"}) {
    // The opposite value is set first, so a write that did nothing would be noticed.
    rec->sfsb = false;
    bo->SetPropTextByName("SFSB", t);
    EXPECT_TRUE(rec->sfsb) << t;
    EXPECT_EQ(bo->GetPropTextByName("SFSB"), "1");
  }
  for (const char* t : {"FALSE", "false", "0"}) {
    rec->sfsb = true;
    bo->SetPropTextByName("SFSB", t);
    EXPECT_FALSE(rec->sfsb) << t;
    EXPECT_EQ(bo->GetPropTextByName("SFSB"), "0");
  }

  // The three states are stored as -1, 0 and 1. Names are matched without regard to case, and
  // reading gives them back in capitals.
  struct Tri {
    const char* text;
    int32_t value;
    const char* read;
  } tris[] = {{"all", -1, "ALL"}, {"No", 0, "NO"}, {"YES", 1, "YES"}};
  for (const Tri& t : tris) {
    bo->SetPropTextByName("ZT", t.text);
    EXPECT_EQ(rec->zt, t.value);
    EXPECT_EQ(bo->GetPropTextByName("ZT"), t.read);
  }

  bo->SetPropTextByName("JSGS", "GSBONUS");
  EXPECT_EQ(rec->jsgs, 2);
  // Reading returns the declared spelling of the name, not the one that was written.
  EXPECT_EQ(bo->GetPropTextByName("JSGS"), "gsBonus");
}

TEST_F(BusinessObjectTest, DatesAndTimesUseTheirPatterns) {
  bo->SetPropTextByName("QSRQ", "2024年01月15日");
  EXPECT_EQ(rec->qsrq, EncodeDate(2024, 1, 15));
  EXPECT_EQ(bo->GetPropTextByName("QSRQ"), "2024-01-15");

  bo->SetPropTextByName("SJ", "08:30:05");
  EXPECT_EQ(bo->GetPropTextByName("SJ"), "08:30:05");

  bo->SetPropTextByName("CJSJ", "2024-01-15 18:05");
  // Seconds missing from the written text are read as zero and appear when the value is shown.
  EXPECT_EQ(bo->GetPropTextByName("CJSJ"), "2024-01-15 18:05:00");

  // The pattern decides what is shown, not the stored value.
  rec->qsrq = EncodeDate(2024, 1, 15) + 0.5;
  EXPECT_EQ(bo->GetPropTextByName("QSRQ"), "2024-01-15");
  EXPECT_EQ(bo->GetPropTextByName("SJ"), "08:30:05");
}

TEST_F(BusinessObjectTest, PropertiesByIndexAndName) {
  // The position in this list is the property's index, so adding or moving a property in
  // TPayRecord means changing this table and the fixed index 2 used below.
  const std::vector<std::pair<std::string, int32_t>> expected = {
      {"KJYWRID", kTypeInteger}, {"XH", kTypeInt64},  {"NSRID", kTypeText}, {"SRE", kTypeCurrency},
      {"SL", kTypeFloat},        {"QSRQ", kTypeDate}, {"SJ", kTypeTime},    {"CJSJ", kTypeDateTime},
      {"SFSB", kTypeEnum},       {"ZT", kTypeEnum},   {"JSGS", kTypeEnum},  {"BBLB", kTypeText},
  };
  ASSERT_EQ(bo->GetPropCount(), static_cast<int32_t>(expected.size()));
  for (int32_t i = 0; i < bo->GetPropCount(); ++i) {
    EXPECT_EQ(bo->GetPropName(i), expected[i].first);
    EXPECT_EQ(bo->GetPropType(i), expected[i].second);
    EXPECT_EQ(bo->IndexOfProp(expected[i].first), i);
  }
  EXPECT_EQ(bo->IndexOfProp("nsrid"), 2);
  EXPECT_EQ(bo->GetPropTypeByName("Sre"), kTypeCurrency);
  EXPECT_TRUE(bo->HasProp("qsrq"));

  EXPECT_FALSE(bo->HasProp(""));
  EXPECT_FALSE(bo->HasProp("NOPE"));
  // An unknown name is not an error: lookups give -1, reading gives an empty text and writing does
  // nothing.
  EXPECT_EQ(bo->IndexOfProp("NOPE"), -1);
  EXPECT_EQ(bo->GetPropTypeByName("NOPE"), -1);
  EXPECT_EQ(bo->GetPropTextByName("NOPE"), "");
  EXPECT_NO_THROW(bo->SetPropTextByName("NOPE", "x"));

  // A text property keeps the quote and the trailing blank, whereas integer text such as " 7 " is
  // read without its blanks.
  bo->SetPropText(2, "A'001 ");
  EXPECT_EQ(rec->nsrid, "A'001 ");
  EXPECT_EQ(bo->GetPropText(2), "A'001 ");

  // Not writable: text is ignored.
  bo->SetPropTextByName("BBLB", "2");
  EXPECT_EQ(rec->bblb, "1");
}

// A table's serial names its contents: tables differ in it, a copy keeps
// it, and every property added gives a new one.
TEST(PropListTest, TheSerialChangesWithTheContentsOnly) {
  const PropList& pay = TPayRecord::ClassProps();
  EXPECT_NE(pay.Serial(), TSummaryRecord::ClassProps().Serial());
  EXPECT_NE(pay.Serial(), TBusinessObject::ClassProps().Serial());
  // Asking for the same class's table again must give the same serial, or the serial could not be
  // used to recognise a table.
  EXPECT_EQ(pay.Serial(), TPayRecord::ClassProps().Serial());
  PropList copy = pay;
  EXPECT_EQ(copy.Serial(), pay.Serial());
  // A table built on top of another gets its own serial at once, before anything is added to it,
  // while a plain copy shares the serial.
  PropList grown(&pay);
  EXPECT_NE(grown.Serial(), pay.Serial());
  const uint64_t before = grown.Serial();
  PropDescriptor extra;
  extra.name = "EXTRA";
  grown.Add(extra);
  EXPECT_NE(grown.Serial(), before);
  EXPECT_NE(grown.Serial(), pay.Serial());
  EXPECT_EQ(copy.Serial(), pay.Serial());
}

TEST_F(BusinessObjectTest, ObjectIdentityCountAndAttachedText) {
  EXPECT_EQ(bo->GetObject(), static_cast<TBusinessObject*>(rec.get()));
  EXPECT_EQ(bo->GetRefCount(), 1);
  {
    // The second reference lives in its own block, so that leaving the block shows its release
    // bringing the count back to 1.
    Ref<IBusinessObject> second(bo);
    EXPECT_EQ(bo->GetRefCount(), 2);
  }
  EXPECT_EQ(bo->GetRefCount(), 1);
  EXPECT_TRUE(QueryRef<IBusinessObject>(bo));

  EXPECT_EQ(bo->GetAttachedText(), "");
  bo->SetAttachedText("备注");
  EXPECT_EQ(bo->GetAttachedText(), "备注");
  // The attached text is not one of the properties, so clearing them must leave it in place.
  bo->ClearProps();
  EXPECT_EQ(bo->GetAttachedText(), "备注");
}

TEST_F(BusinessObjectTest, ClearPropsResetsWritableProperties) {
  rec->kjywrid = 3;
  rec->xh = 4;
  rec->nsrid = "N1";
  rec->sre = Currency::FromInt(5);
  rec->sl = 0.2;
  // The date, time and date-time fields all start from an ordinary value, so each must really be
  // reset to kMinDateTime below.
  rec->qsrq = rec->sj = rec->cjsj = 45000;
  rec->sfsb = true;
  rec->zt = 1;
  rec->jsgs = 2;
  rec->bblb = "2";

  bo->ClearProps();
  EXPECT_EQ(rec->kjywrid, 0);
  EXPECT_EQ(rec->xh, 0);
  EXPECT_EQ(rec->nsrid, "");
  EXPECT_EQ(rec->sre.raw, 0);
  EXPECT_EQ(rec->sl, 0);
  EXPECT_EQ(rec->qsrq, kMinDateTime);
  EXPECT_EQ(rec->sj, kMinDateTime);
  EXPECT_EQ(rec->cjsj, kMinDateTime);
  EXPECT_EQ(bo->GetPropTextByName("QSRQ"), "0001-01-01");
  EXPECT_FALSE(rec->sfsb);
  // The three-state property resets to ALL, which is stored as -1; filling it with zero would give
  // NO instead.
  EXPECT_EQ(bo->GetPropTextByName("ZT"), "ALL");
  EXPECT_EQ(rec->jsgs, 2) << "other enumerations are left";
  EXPECT_EQ(rec->bblb, "2") << "read-only properties are left";
}

TEST(AssignFromTest, CopiesSharedNamesInTargetOrderWithExactValues) {
  Ref<TPayRecord> source = MakeRef<TPayRecord>();
  source->sre = Currency::FromRaw(12345678);  // 1234.5678: more than the text shows
  source->nsrid = "N001";
  source->kjywrid = 42;
  source->sfsb = true;

  Ref<TSummaryRecord> target = MakeRef<TSummaryRecord>();
  target->AssignFrom(source.get());

  // The target's record of its writes shows that copying follows the target's property order, not
  // the source's, where KJYWRID comes first.
  EXPECT_EQ(target->written, (std::vector<std::string>{"SFSB", "SRE", "nsrid", "KJYWRID"}));
  EXPECT_EQ(std::get<Currency>(target->sre).raw, 12345678);
  // std::get throws when the variant holds another type, so these lines check the kind of the
  // copied value as well as its content.
  EXPECT_EQ(std::get<int64_t>(target->sfsb), 1);
  EXPECT_EQ(std::get<std::string>(target->nsrid), "N001");
  EXPECT_EQ(std::get<std::string>(target->kjywrid), "42") << "converted to the target's kind";
  EXPECT_EQ(std::get<Currency>(target->ynse).raw, 0) << "a name the source lacks is left";

  // Back the other way: only the shared names move.
  Ref<TPayRecord> back = MakeRef<TPayRecord>();
  // The summary record has no such property, so this value must survive the copy.
  back->qsrq = 123;
  back->AssignFrom(target.get());
  EXPECT_EQ(back->sre.raw, 12345678);
  EXPECT_EQ(back->kjywrid, 42);
  EXPECT_EQ(back->nsrid, "N001");
  EXPECT_TRUE(back->sfsb);
  EXPECT_EQ(back->qsrq, 123);

  EXPECT_NO_THROW(back->AssignFrom(nullptr));
}

TEST(AssignFromTest, ErrorsPropagateAndKeepWhatWasCopied) {
  Ref<TSummaryRecord> source = MakeRef<TSummaryRecord>();
  source->kjywrid = std::string("12");
  source->nsrid = std::string("N9");
  source->sre = std::string("not an amount");
  // The source holds true here, so a target that is still false at the end shows that copying
  // stopped at the failing amount.
  source->sfsb = int64_t{1};
  Ref<TPayRecord> target = MakeRef<TPayRecord>();
  // Target order: KJYWRID, NSRID, SRE (fails), ..., SFSB.
  EXPECT_THROW(target->AssignFrom(source.get()), ConvertError);
  // Properties copied before the error stay copied; a caller that catches it holds a partly filled
  // target.
  EXPECT_EQ(target->kjywrid, 12);
  EXPECT_EQ(target->nsrid, "N9");
  EXPECT_FALSE(target->sfsb);
}

}  // namespace
}  // namespace kq
