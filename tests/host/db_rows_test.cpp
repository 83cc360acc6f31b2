// Statements with their values written in as literals, for reading forward.
#include <gtest/gtest.h>

#include "host/db_rows.h"
#include "kq/errors.h"

namespace kq::host {
namespace {

// Each case sets a statement and its arguments against the exact text expected, in which a
// question mark inside single or double quotes uses up no argument.
TEST(WithValues, EachPlaceholderOutsideQuotesTakesItsValueAsALiteral) {
  struct Case {
    const char* sql;
    std::vector<DBValue> args;
    const char* text;
  } cases[] = {
      {"SELECT * FROM T WHERE A = ? AND B = ?", {int64_t{-12}, std::string("it's")},
       "SELECT * FROM T WHERE A = -12 AND B = 'it''s'"},
      {"SELECT '?', \"?\" FROM T WHERE A = ?", {std::string("?")}, "SELECT '?', \"?\" FROM T WHERE A = '?'"},
      {"SELECT ? , ?", {0.1, DBValue{}}, "SELECT 0.10000000000000001 , NULL"},
      {"SELECT 'it''s ?' WHERE ? = ''", {std::string("")}, "SELECT 'it''s ?' WHERE '' = ''"},
      {"SELECT 1", {}, "SELECT 1"},
  };
  for (const Case& c : cases) EXPECT_EQ(WithValues(c.sql, c.args), c.text) << c.sql;
  // Here a placeholder is left without a value, and in the next call a value is left without a
  // placeholder; either mismatch must throw rather than return a statement.
  EXPECT_THROW(WithValues("SELECT ?, ?", {int64_t{1}}), DatabaseError);
  EXPECT_THROW(WithValues("SELECT ?", {int64_t{1}, int64_t{2}}), DatabaseError);
}

}  // namespace
}  // namespace kq::host
