// What a query condition asks for: the filter text, whether it is the
// default condition, and its declaration months.
#include "src/taxmgr/condition_sql.h"
#include "tests/taxmgr/tax_manager_fixture.h"

namespace kq::test {
namespace {

using Condition = std::vector<std::pair<const char*, const char*>>;

// The conditions come from the manager, as they do for its callers. The current tax month in these
// tests is 201403, which the expected texts and ranges below rely on.
class ConditionSql : public TaxManagerTest {
 protected:
  Ref<IJWRYNDSBQueryCondition> Make(const Condition& fields) {
    Ref<IJWRYNDSBQueryCondition> c = manager().NewQueryCondition();
    // Fields that are not named stay empty, and an empty field adds nothing to the filter.
    for (const auto& [name, value] : fields) c->SetPropTextByName(name, value);
    return c;
  }
};

TEST_F(ConditionSql, FilterOfEachField) {
  struct Case {
    Condition fields;
    const char* filter;
  } cases[] = {
      {{}, ""},
      {{{"BBLB", "1"}}, " AND A.BBLB = '1' "},
      {{{"XM", "Alice"}}, " AND B.XM LIKE '%Alice%' ESCAPE '\\'"},
      {{{"XM", "O'Brien"}}, " AND B.XM LIKE '%O''Brien%' ESCAPE '\\'"},
      {{{"XM", "5%_a\\b"}}, " AND B.XM LIKE '%5\\%\\_a\\\\b%' ESCAPE '\\'"},
      {{{"ZZLX", "2"}}, " AND B.ZZLX = '2' "},
      {{{"ZZHM", "P0"}}, " AND B.ZZHM LIKE '%P0%' ESCAPE '\\'"},
      {{{"GJ", "840"}}, " AND B.GJ = '840' "},
      {{{"QSRQ", "201401"}}, " AND A.SDYF >= '201401'"},
      {{{"ZZRQ", "201403"}}, " AND A.SDYF <= '201403'"},
      {{{"ZZRQ", "201403"}, {"GJ", "840"}, {"BBLB", "2"}, {"XM", "a"}, {"ZZLX", "2"}, {"ZZHM", "9"}, {"QSRQ", "201301"}},
       " AND A.BBLB = '2'  AND B.XM LIKE '%a%' ESCAPE '\\' AND B.ZZLX = '2'  AND B.ZZHM LIKE '%9%' ESCAPE '\\' AND "
       "B.GJ = '840'  AND "
       "A.SDYF >= '201301' AND A.SDYF <= '201403'"},
  };
  // Each part begins with AND, so the text can be appended to an existing WHERE clause. Parts
  // follow a fixed order, whatever order the fields were set in. In LIKE patterns a quote is
  // doubled, and percent, underscore and backslash each get a backslash, so 5%_a\b is searched for
  // literally.
  for (const Case& c : cases) EXPECT_EQ(ConditionToSQL(Make(c.fields).get()), c.filter);
  // No condition is not the same as an empty one: null limits the filter to the current month,
  // while an empty condition gives no filter.
  EXPECT_EQ(ConditionToSQL(nullptr), " AND SDYF = '201403'");
}

TEST_F(ConditionSql, DefaultCondition) {
  struct Case {
    Condition fields;
    bool isDefault;
  } cases[] = {
      {{{"QSRQ", "201403"}, {"ZZRQ", "201403"}}, true},
      {{}, false},
      {{{"QSRQ", "201402"}, {"ZZRQ", "201402"}}, false},
      {{{"QSRQ", "201403"}, {"ZZRQ", "201404"}}, false},
      {{{"QSRQ", "201403"}, {"ZZRQ", "201403"}, {"BBLB", "1"}}, false},
      {{{"QSRQ", "201403"}, {"ZZRQ", "201403"}, {"XM", "x"}}, false},
      {{{"QSRQ", "201403"}, {"ZZRQ", "201403"}, {"GJ", "840"}}, false},
  };
  // Both ends must be the current month and the other fields empty. An empty condition therefore
  // is not the default, though null is.
  for (const Case& c : cases) EXPECT_EQ(IsDefaultCondition(Make(c.fields).get()), c.isDefault);
  EXPECT_TRUE(IsDefaultCondition(nullptr));
}

TEST_F(ConditionSql, PeriodRangeFillsAnEmptyEndWithTheCurrentMonth) {
  // The same two strings serve all three calls, so each call must overwrite both ends.
  std::string from, to;
  GetPeriodRange(nullptr, from, to);
  EXPECT_EQ(from + "-" + to, "201403-201403");
  GetPeriodRange(Make({{"QSRQ", "201301"}}).get(), from, to);
  EXPECT_EQ(from + "-" + to, "201301-201403");
  // Only the missing end is filled in, and the two are not put in order, so the range here runs
  // from 201403 to 201312.
  GetPeriodRange(Make({{"ZZRQ", "201312"}}).get(), from, to);
  EXPECT_EQ(from + "-" + to, "201403-201312");
}

}  // namespace
}  // namespace kq::test
