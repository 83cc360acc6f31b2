// The base functions: rounding, months, texts, unique names.
#include "host/base_funcs.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <set>

#include "kq/errors.h"
#include "temp_dir.h"

namespace kq::host {
namespace {

// Checks the host's base functions against worked values: rounding and amounts, month limits as
// day numbers, month texts, unique names and time stamps, text helpers and folder listings. The
// tests share a fixture that gives each a fresh temporary directory and a BaseFuncs working in it,
// so the files one test makes are not seen by another.
class BaseFuncsTest : public ::testing::Test {
 protected:
  test::TempDir dir_;
  // Declared after dir_, because its initializer reads the path; members are also destroyed in
  // reverse order, so this reference goes before the directory does.
  Ref<BaseFuncs> funcs_ = MakeRef<BaseFuncs>(dir_.path() + "/");
};

// Rounding goes in two steps: first to four decimals with ties to even, then to the decimals asked
// for with ties away from zero. So 0.124999 becomes 0.1250 and then 0.13, where rounding once
// would give 0.12.
TEST_F(BaseFuncsTest, RoundToTakesTheStoredValueThenCentsHalfAwayFromZero) {
  struct Case {
    double value;
    int decimals;
    double expected;
  };
  const Case cases[] = {
      {0.125, 2, 0.13},          {-0.125, 2, -0.13},     {0.135, 2, 0.14},
      {2.675, 2, 2.68},          // the double is 2.67499999...; stored it is 2.6750
      {1.005, 2, 1.01},          {-1.005, 2, -1.01},     {0.285, 2, 0.29},
      {0.124999, 2, 0.13},       // stored 0.1250, then a tie at cents
      {0.12449, 2, 0.12},        {1234567.895, 2, 1234567.9},
      {-0.004, 2, 0.0},          {2.5, 0, 3.0},
      {0.00125, 4, 0.0012},      {0.00135, 4, 0.0014},   // ties to even at four decimals
      {0.12345, 3, 0.123},       // stored 0.1234
  };
  for (const Case& c : cases)
    EXPECT_DOUBLE_EQ(funcs_->RoundTo(c.value, c.decimals), c.expected) << c.value << " to " << c.decimals;
  EXPECT_EQ(funcs_->FormatAmount(2.675), "2.68");
  // Guards the sign: the rounded value must not print as "-0.00". The table above cannot show
  // this, since -0.0 and 0.0 compare equal.
  EXPECT_EQ(funcs_->FormatAmount(-0.004), "0.00");
  EXPECT_EQ(funcs_->FormatAmount(15.5), "15.50");
}

// The end is the month's last day itself, not the first of the next month: January 2014 runs from
// 41640 to 41640 + 30 = 41670.
TEST_F(BaseFuncsTest, MonthStartAndEnd) {
  struct Case {
    const char* month;
    DateTime start, end;
  };
  // Days since 1899-12-30: 2014-01-01 is 41640; 1900 is no leap year.
  const Case cases[] = {
      {"201401", 41640, 41670},    {"201312", 41609, 41639}, {"200002", 36557, 36585},  // 29 days
      {"190002", 33, 60},          {"202302", 44958, 44985}, {"202402", 45323, 45351},  // 29 days
      {"20140215", 41671, 41698},  // only the first six characters count
  };
  for (const Case& c : cases) {
    EXPECT_EQ(funcs_->MonthStart(c.month), c.start) << c.month;
    EXPECT_EQ(funcs_->MonthEnd(c.month), c.end) << c.month;
  }
  EXPECT_EQ(funcs_->YearOf(41639), 2013);
  // The fraction is the time of day, here 18:00 on 2014-01-01, and does not move the year.
  EXPECT_EQ(funcs_->YearOf(41640.75), 2014);
  EXPECT_EQ(funcs_->DateText(36585), "2000-02-29");
  // Too short, month 13, month 00 and letters all raise, unlike FormatMonthText, which hands a
  // text without a month back unchanged.
  for (const char* bad : {"", "2014", "201413", "201400", "abcdef"}) {
    EXPECT_THROW(funcs_->MonthStart(bad), ConvertError) << bad;
    EXPECT_THROW(funcs_->MonthEnd(bad), ConvertError) << bad;
  }
}

TEST_F(BaseFuncsTest, FormatMonthText) {
  EXPECT_EQ(funcs_->FormatMonthText("201403", "yyyy年MM月"), "2014年03月");
  // Lower-case mm means the month just as MM does. The single M below drops the leading zero, and
  // yy keeps the last two digits of the year.
  EXPECT_EQ(funcs_->FormatMonthText("201411", "yyyy-mm"), "2014-11");
  EXPECT_EQ(funcs_->FormatMonthText("201403", "yy/M"), "14/3");
  EXPECT_EQ(funcs_->FormatMonthText("20140301", "yyyy年MM月"), "2014年03月");
  EXPECT_EQ(funcs_->FormatMonthText("2014", "yyyy年MM月"), "2014");  // no month: as given
}

TEST_F(BaseFuncsTest, UniqueIdsAndTemporaryFiles) {
  std::set<std::string> ids;
  for (int i = 0; i < 1000; ++i) {
    std::string id = funcs_->NewUniqueId();
    ASSERT_EQ(id.size(), 36u) << id;
    EXPECT_EQ(id[8], '-');
    // After 8 characters, a hyphen, 4 more and another hyphen, index 14 holds the UUID version
    // digit; 4 marks a random one.
    EXPECT_EQ(id[14], '4');
    ids.insert(id);
  }
  // The set drops duplicates, so a full count proves that no id was repeated.
  EXPECT_EQ(ids.size(), 1000u);

  std::string a = funcs_->NewTempFileName(".~tmp");
  std::string b = funcs_->NewTempFileName(".~tmp");
  EXPECT_NE(a, b);
  EXPECT_EQ(std::filesystem::path(a).parent_path(), std::filesystem::path(dir_.path()));
  EXPECT_EQ(std::filesystem::path(a).extension(), ".~tmp");
  EXPECT_TRUE(std::filesystem::exists(a));  // made at once, so the name is taken
}

TEST_F(BaseFuncsTest, TimeStampsAreFresh) {
  std::string last = funcs_->NewTimeStamp();
  EXPECT_EQ(last.size(), 14u);
  for (int i = 0; i < 5; ++i) {
    std::string next = funcs_->NewTimeStamp();
    // Compared as text: each stamp must sort after the one before, even when the calls follow at
    // once.
    EXPECT_GT(next, last);
    last = next;
  }
}

TEST_F(BaseFuncsTest, TextHelpers) {
  EXPECT_EQ(funcs_->FieldOf("a|b||d", "|", 1), "a");
  // Fields count from 1, and an empty field between two separators keeps its place, so "d" is the
  // fourth. A number past the last field also gives an empty text, so the result does not tell the
  // two apart.
  EXPECT_EQ(funcs_->FieldOf("a|b||d", "|", 3), "");
  EXPECT_EQ(funcs_->FieldOf("a|b||d", "|", 4), "d");
  EXPECT_EQ(funcs_->FieldOf("a|b||d", "|", 5), "");
  EXPECT_EQ(funcs_->FieldOf("a::b", "::", 2), "b");
  EXPECT_EQ(funcs_->XmlEscape("<a href=\"x\">Tom & Jerry's</a>"),
            "&lt;a href=&quot;x&quot;&gt;Tom &amp; Jerry&apos;s&lt;/a&gt;");
  // Full-width digits and letters become ASCII, letters become upper case, and blanks are dropped
  // anywhere, including the ideographic space written here as three bytes.
  EXPECT_EQ(funcs_->NormalizeIdNumber(" e１２３４５６７８\xE3\x80\x80ｘ "), "E12345678X");
  std::string list;
  funcs_->AddParam(list, "QSRQ", "20140301");
  funcs_->AddParam(list, "ZZRQ", "20140331");
  EXPECT_EQ(list, "QSRQ=20140301;ZZRQ=20140331;");
}

TEST_F(BaseFuncsTest, ListFilesOfAFolder) {
  // Created out of order, so the expected lists show that the names come back sorted.
  for (const char* name : {"b.xml", "a.xml", "c.txt"}) std::fclose(std::fopen((dir_ / name).c_str(), "w"));
  // A folder whose name fits the mask must still be left out of the list.
  std::filesystem::create_directory(dir_ / "sub.xml");
  EXPECT_EQ(funcs_->ListFiles(dir_.path(), "*.xml"), "a.xml\r\nb.xml");
  // An empty mask lists every file.
  EXPECT_EQ(funcs_->ListFiles(dir_.path(), ""), "a.xml\r\nb.xml\r\nc.txt");
}

}  // namespace
}  // namespace kq::host
