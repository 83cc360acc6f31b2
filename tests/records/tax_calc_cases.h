// A tax calculation case: a detail row given by property texts (on top of the
// new-record defaults), an optional companion wage item, the expected result
// and the expected stored values.
#pragma once

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <utility>
#include <vector>

namespace kq::test {

using Texts = std::vector<std::pair<std::string, std::string>>;

struct CalcCase {
  std::string name;
  Texts row;
  Texts expected = {};  // amounts compared with all four decimals, other fields as text
  int32_t result = 0;
  bool withWage = false;
  Texts wage = {};  // the companion wage item's amounts
};

// Builds the row, runs CalcTax and checks every expected field.
void RunCalcCase(const CalcCase& c);

inline void PrintTo(const CalcCase& c, std::ostream* os) { *os << c.name; }

inline std::string CaseName(const testing::TestParamInfo<CalcCase>& info) { return info.param.name; }

}  // namespace kq::test
