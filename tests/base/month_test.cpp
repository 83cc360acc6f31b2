// A month "yyyymm" is read once: its parts, days, neighbours and text.
#include "kq/base/month.h"

#include <gtest/gtest.h>

#include "kq/errors.h"

namespace kq {
namespace {

TEST(MonthTest, ReadsTheFirstSixCharacters) {
  struct Case {
    const char* text;
    bool exact;   // Parse: the whole text is the month
    bool prefix;  // ParsePrefix: its first six characters are
    // Both stay 0 in the rejected rows, where the loop moves on before comparing them.
    int year, month;
  };
  // Year 0 and months 0 and 13 are refused although all six characters are digits. The full-width
  // digits take three bytes each in UTF-8 and do not count as digits.
  const Case cases[] = {
      {"201403", true, true, 2014, 3},    {"20140315", false, true, 2014, 3}, {"000112", true, true, 1, 12},
      {"999912", true, true, 9999, 12},   {"201413", false, false, 0, 0},     {"201400", false, false, 0, 0},
      {"000001", false, false, 0, 0},     {"2014", false, false, 0, 0},       {"", false, false, 0, 0},
      {"2014-03", false, false, 0, 0},    {" 201403", false, false, 0, 0},    {"20140a", false, false, 0, 0},
      {"２０１４０３", false, false, 0, 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Month::Parse(c.text).has_value(), c.exact) << c.text;
    const std::optional<Month> m = Month::ParsePrefix(c.text);
    // ASSERT stops the test here because the lines below dereference the optional.
    ASSERT_EQ(m.has_value(), c.prefix) << c.text;
    if (!c.prefix) {
      EXPECT_THROW(Month::Of(c.text), ConvertError) << c.text;
      continue;
    }
    EXPECT_EQ(m->year(), c.year) << c.text;
    EXPECT_EQ(m->month(), c.month) << c.text;
    // Of reads a prefix as ParsePrefix does, so "20140315" gives March 2014; it differs in
    // throwing where ParsePrefix returns nothing.
    EXPECT_EQ(Month::Of(c.text), *m) << c.text;
  }
}

TEST(MonthTest, DaysAndNeighbours) {
  struct Case {
    Month m;
    int days;
    const char* previous;
    const char* next;
  };
  // 1900 divides by 100 but not by 400 and has no leap day; 2000 divides by 400 and has one.
  // January and December check the step across a year.
  const Case cases[] = {
      {Month(2014, 1), 31, "201312", "201402"}, {Month(2016, 2), 29, "201601", "201603"},
      {Month(1900, 2), 28, "190001", "190003"}, {Month(2000, 2), 29, "200001", "200003"},
      {Month(2013, 12), 31, "201311", "201401"}, {Month(2014, 4), 30, "201403", "201405"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.m.Days(), c.days) << c.m.Text();
    // LastDay is the date of the last day itself, not of the day after, hence the + 1: for April,
    // 30 - 1 + 1 = 30.
    EXPECT_EQ(c.m.LastDay() - c.m.FirstDay() + 1, c.days) << c.m.Text();
    EXPECT_EQ(c.m.Previous().Text(), c.previous);
    EXPECT_EQ(c.m.Next().Text(), c.next);
    EXPECT_EQ(Month::OfDate(c.m.FirstDay()), c.m);
    // Dates are counted in days with the time as the fraction, so 0.75 is 18:00 on the last day,
    // still in the month.
    EXPECT_EQ(Month::OfDate(c.m.LastDay() + 0.75), c.m) << "the time of day does not move the month";
  }
  EXPECT_EQ(Month(2014, 3).FirstDay(), EncodeDate(2014, 3, 1));
  EXPECT_EQ(Month(1, 1).Text(), "000101");
  EXPECT_EQ(Month(2014, 3).YearText(), "2014");
  EXPECT_LT(Month(2013, 12), Month(2014, 1));
  // Months run from 0001-01 to 9999-12, and a step past either end throws instead of wrapping.
  EXPECT_THROW(Month(9999, 12).Next(), ConvertError);
  EXPECT_THROW(Month(1, 1).Previous(), ConvertError);
  EXPECT_THROW(Month(2014, 0), ConvertError);
  EXPECT_THROW(Month(10000, 1), ConvertError);
}

TEST(MonthTest, SameMonthIsTheSameMonthOfTwoTexts) {
  const struct {
    const char* a;
    const char* b;
    bool same;
  } cases[] = {
      {"201403", "201403", true},   {"201403", "201404", false}, {"201403", "201403 ", false},
      {"201413", "201413", false},  // no month is the same as none
      {"", "", false},              {"2014-03", "2014-03", false},
  };
  // Both texts must be whole months before they are compared, so a trailing space makes the answer
  // false, and so do two equal texts that are not months.
  for (const auto& c : cases) EXPECT_EQ(SameMonth(c.a, c.b), c.same) << c.a << " " << c.b;
}

}  // namespace
}  // namespace kq
