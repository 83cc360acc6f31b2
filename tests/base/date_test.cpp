/*
 * Checks the date functions on a day count whose zero is 1899-12-30 and whose fraction is the time
 * of day. Encoding and decoding are tested against each other, formatting against fixed patterns,
 * and parsing against texts that must be accepted or refused. The two parsing functions run over
 * the same texts: they must agree on good ones, while on bad ones ParseDateTime raises and
 * ParseDateTimeDef returns its default.
 */
#include <gtest/gtest.h>

#include "kq/base/date_parse.h"
#include "kq/datetime.h"
#include "kq/errors.h"

namespace kq {
namespace {

TEST(DateTimeTest, EncodeAndDecodeDaysSince18991230) {
  struct Case {
    int y, m, d;
    double serial;
  } cases[] = {{1899, 12, 30, 0},    {1900, 1, 1, 2},         {2024, 1, 15, 45306},
               {2000, 2, 29, 36585}, {1, 1, 1, kMinDateTime}, {1899, 12, 29, -1}};
  for (const Case& c : cases) {
    EXPECT_EQ(EncodeDate(c.y, c.m, c.d), c.serial) << c.y << "-" << c.m << "-" << c.d;
    int y = 0, m = 0, d = 0;
    DecodeDate(c.serial, y, m, d);
    // Packs the three parts into one number, such as 20240115, to compare them at once.
    EXPECT_EQ(y * 10000 + m * 100 + d, c.y * 10000 + c.m * 100 + c.d);
  }
  // Impossible dates raise and do not roll over into the next month; hour 24 is refused in the
  // same way.
  EXPECT_THROW(EncodeDate(2023, 2, 29), ConvertError);
  EXPECT_THROW(EncodeDate(2024, 13, 1), ConvertError);
  EXPECT_THROW(EncodeTime(24, 0, 0), ConvertError);
  EXPECT_TRUE(IsLeapYear(2000));
  // 1900 is divisible by 100 but not by 400, so it is no leap year, while 2000 is.
  EXPECT_FALSE(IsLeapYear(1900));
  EXPECT_EQ(DaysInMonth(2024, 2), 29);
  EXPECT_EQ(YearOfDate(45306.99), 2024);
}

TEST(DateTimeTest, FormatTokens) {
  const DateTime d = EncodeDate(2024, 1, 5) + EncodeTime(18, 7, 9);
  struct Case {
    const char* pattern;
    const char* text;
  } cases[] = {
      {"yyyy-MM-dd hh:nn:ss", "2024-01-05 18:07:09"},
      {"yyyy-mm-dd hh:mm:ss", "2024-01-05 18:07:09"},  // m after h: minutes
      {"yy/m/d h:n:s", "24/1/5 18:7:9"},
      {"yyyymmdd", "20240105"},
      {"yyyy年MM月", "2024年01月"},
  };
  for (const Case& c : cases) EXPECT_EQ(FormatDateTime(c.pattern, d), c.text) << c.pattern;
  // Before 1899-12-30 the fraction still counts forward within the day.
  EXPECT_EQ(FormatDateTime("yyyy-mm-dd hh:nn", -1.25), "1899-12-29 06:00");
  // Just before midnight rounds to the next day, date and time together.
  EXPECT_EQ(FormatDateTime("yyyy-mm-dd hh:nn:ss", 45306.9999999999), "2024-01-16 00:00:00");
}

TEST(ParseDateTimeTest, AcceptsTheUsualWaysOfWritingADate) {
  const DateTime jan15 = EncodeDate(2024, 1, 15);
  struct Case {
    const char* text;
    DateTime value;
  } cases[] = {
      {"2024-01-15", jan15},
      {"2024-1-15", jan15},
      {"20240115", jan15},
      {"2024.01.15", jan15},
      {"2024/01/15", jan15},
      {"2024年01月15日", jan15},
      {"2024年1月15日", jan15},
      {" 2024/1/15 ", jan15},
      {"2024-01-15-", jan15},    // a third "-" is dropped
      {"2024-01-15abc", jan15},  // and so are letters
      {"x2024-01-15", jan15},
      {"2024-01-15 08:30", jan15 + EncodeTime(8, 30, 0)},
      {"2024/01/15 08:30:15", jan15 + EncodeTime(8, 30, 15)},
      {"08:30", EncodeTime(8, 30, 0)},
      {"1899-12-29 06:00", -1.25},
  };
  for (const Case& c : cases) {
    EXPECT_DOUBLE_EQ(ParseDateTime(c.text), c.value) << c.text;
    // The default of -7 is not among the expected values, so a text that was wrongly refused
    // cannot pass as parsed.
    EXPECT_DOUBLE_EQ(ParseDateTimeDef(c.text, -7), c.value) << c.text;
  }
}

// A third dash followed by a digit is refused, although a bare trailing one is accepted above; a
// two-digit year is refused as well.
TEST(ParseDateTimeTest, RejectsWhatIsNoDate) {
  for (const char* text :
       {"", "abc", "2024-13-01", "2023-02-29", "2024-01-15-3", "24-01-15", "2024-01-15 25:00", "20241315"}) {
    EXPECT_THROW(ParseDateTime(text), ConvertError) << text;
    EXPECT_EQ(ParseDateTimeDef(text, -7), -7) << text;
  }
}

}  // namespace
}  // namespace kq
