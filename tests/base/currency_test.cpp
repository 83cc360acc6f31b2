// Amount arithmetic never wraps: a result outside the 64-bit count of
// ten-thousandths raises the range error, and so does a double that no
// amount can hold.
#include "kq/currency.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>

#include "kq/errors.h"

namespace kq {
namespace {

// In ten-thousandths the upper limit is the amount 922337203685477.5807.
constexpr int64_t kMax = std::numeric_limits<int64_t>::max();
constexpr int64_t kMin = std::numeric_limits<int64_t>::min();

// Builds an amount from its count of ten-thousandths, so Raw(1) is 0.0001, the smallest step.
Currency Raw(int64_t r) { return Currency::FromRaw(r); }

// The operation is passed as a function so that it runs inside the try block. ADD_FAILURE records
// a missing error without stopping, so the remaining cases still run.
void ExpectRangeError(const std::function<Currency()>& op, const char* what) {
  try {
    op();
    ADD_FAILURE() << what << " did not raise";
  } catch (const RangeError& e) {
    EXPECT_STREQ(e.what(), "计算结果超出金额的范围") << what;
  }
}

TEST(CurrencyTest, ResultsOutsideTheRangeRaise) {
  struct Case {
    const char* what;
    std::function<Currency()> op;
  };
  // The negative range reaches one unit further than the positive one, so negating the minimum has
  // no result. 922337203685478 times 10000 is 9223372036854780000, above the limit of
  // 9223372036854775807. NaN needs its own case because it compares false with both bounds.
  const Case cases[] = {
      // The imported wage of 922337203685477 twice used to wrap to -1.16.
      {"922337203685477 + 922337203685477",
       [] { return Currency::FromInt(922337203685477) + Currency::FromInt(922337203685477); }},
      {"max + 0.0001", [] { return Raw(kMax) + Raw(1); }},
      {"min - 0.0001", [] { return Raw(kMin) - Raw(1); }},
      {"0 - min", [] { return Raw(0) - Raw(kMin); }},
      {"-min", [] { return -Raw(kMin); }},
      {"max * 2", [] { return Raw(kMax) * 2; }},
      {"min * -1", [] { return Raw(kMin) * -1; }},
      {"+= past max", [] { Currency c = Raw(kMax); c += Raw(1); return c; }},
      {"-= past min", [] { Currency c = Raw(kMin); c -= Raw(1); return c; }},
      {"FromInt past max", [] { return Currency::FromInt(922337203685478); }},
      {"FromInt past min", [] { return Currency::FromInt(-922337203685478); }},
      {"FromDouble 1e15", [] { return Currency::FromDouble(1e15); }},
      {"FromDouble -1e15", [] { return Currency::FromDouble(-1e15); }},
      {"FromDouble NaN", [] { return Currency::FromDouble(std::nan("")); }},
      {"FromDouble infinity", [] { return Currency::FromDouble(std::numeric_limits<double>::infinity()); }},
  };
  for (const Case& c : cases) ExpectRangeError(c.op, c.what);
}

// Guards against a range check that is too strict: results that land exactly on either limit must
// be returned, not refused.
TEST(CurrencyTest, ResultsAtTheEdgesOfTheRangeAreExact) {
  EXPECT_EQ((Raw(kMax - 1) + Raw(1)).raw, kMax);
  EXPECT_EQ((Raw(kMin + 1) - Raw(1)).raw, kMin);
  EXPECT_EQ((-Raw(kMax)).raw, -kMax);
  // The minimum is a power of two in size, so half of it doubled gives it back exactly.
  EXPECT_EQ((Raw(kMin / 2) * 2).raw, kMin);
  EXPECT_EQ(Currency::FromInt(922337203685477).raw, 9223372036854770000);
  EXPECT_EQ(Currency::FromInt(-922337203685477).raw, -9223372036854770000);
  // The largest whole amounts still convert from a double.
  EXPECT_NO_THROW(Currency::FromDouble(-922337203685477.0));
  // This whole number is below 2 to the 53rd power, so the double holds it exactly.
  EXPECT_NO_THROW(Currency::FromDouble(922337203685477.0));
}

}  // namespace
}  // namespace kq
