// Checks that every property of a record keeps a value of its own: each is
// written with a distinct text and all are read back afterwards, so two
// properties sharing storage, or a conversion that loses digits, show.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "kq/base/format.h"
#include "kq/business_object.h"

namespace kq::test {

// kinds: one letter per property in order: I integer, T text, C amount,
// D date, B boolean.
inline void ExpectEveryPropertyKeepsItsValue(IBusinessObject& object, const std::string& kinds) {
  ASSERT_EQ(object.GetPropCount(), static_cast<int32_t>(kinds.size()));
  auto kind = [&](int32_t i) { return kinds[static_cast<size_t>(i)]; };
  auto value = [&](int32_t i) -> std::string {
    switch (kind(i)) {
      case 'I': return std::to_string(100 + i);
      case 'C': return Format("%d.%04d", i * 1000, i);
      case 'D': return Format("2013-%02d-%02d", 1 + i % 12, 1 + i % 28);
      case 'B': return i % 2 ? "1" : "0";
      default: return "t" + std::to_string(i) + "文";
    }
  };
  auto type = [&](int32_t i) {
    switch (kind(i)) {
      case 'I': return kTypeInteger;
      case 'C': return kTypeCurrency;
      case 'D': return kTypeDate;
      case 'B': return kTypeEnum;
      default: return kTypeText;
    }
  };
  for (int32_t i = 0; i < object.GetPropCount(); ++i) {
    EXPECT_EQ(object.GetPropType(i), type(i)) << object.GetPropName(i);
    object.SetPropText(i, value(i));
  }
  for (int32_t i = 0; i < object.GetPropCount(); ++i) {
    if (kind(i) == 'C')  // all four decimals (the text shows two)
      EXPECT_EQ(std::get<Currency>(object.GetObject()->GetPropValue(i)).raw, int64_t{i} * 10000000 + i)
          << object.GetPropName(i);
    else
      EXPECT_EQ(object.GetPropText(i), value(i)) << object.GetPropName(i);
  }
}

}  // namespace kq::test
