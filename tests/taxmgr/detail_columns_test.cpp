// A detail row read through its bound fields (DetailColumns) is the row the
// query's own copy gives (QueryColumns::WriteRow): every amount to the
// ten-thousandth, texts and numbers, null and empty cells, texts in numeric
// columns and numbers in text columns, blobs, wide and out-of-range values,
// a column given twice, a column of another kind of property, a key read
// before, and the same message where a cell does not convert.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "kq/base/query_columns.h"
#include "src/records/detail_amounts.h"
#include "src/records/tax_detail_item.h"
#include "src/taxmgr/detail_columns.h"
#include "tests/taxmgr/tax_manager_fixture.h"

namespace kq::test {
namespace {

using Row = TJWRYNDSBTaxDetailItem;

// Every property's text, every amount exactly, and the key.
std::string Dump(Row& row) {
  std::string text;
  for (int32_t p = 0; p < row.PropCount(); ++p) text += row.PropName(p) + "=" + row.PropText(p) + ";";
  const DetailAmounts amounts = row.Amounts();
  for (Currency DetailAmounts::*member : DetailAmounts::kMembers) text += std::to_string((amounts.*member).raw) + ",";
  return text + " key=" + row.GetUniqueID();
}

class DetailColumnsTest : public TaxManagerTest {};

TEST_F(DetailColumnsTest, ARowReadThroughItsFieldsIsTheRowOfTheQuerysOwnCopy) {
  // IsTemp has no typed store, X no property.
  Sql("CREATE TABLE D (N INTEGER, KJYWRID, HZID, MXSDYF, SDXM, BBLB, SDYF, JZBL, JNSD, SRE, YNSE, SL, SKFDFS, JSGS, "
      "XHBS, IsTemp, X, FYKCBZ)");
  const char* rows[] = {
      "1, 1, 'HZ_1_A', '201301', '0101', '1', '201403', '2', 20000, 20000.5, 2545.1234, 25, 0, 3, 4, 1, 'x', 4800.5",
      "2, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL",
      "3, '', '', '', '', '', '', '', '', '', '', '', '', '', '', '', '', ''",
      "4, '7', 5, 201302, 101, 1, 201403, 2, '42', '1.5', '0.00005', ' 3', '1', '2', '3', '0', 1, '4800'",
      "5, 2147483647, 'a_b_c', '201312', '0103', '2', '201312', 'x', 922337203685477, 300000, -300000, "
      "-0.00005, -2147483648, 2147483647, 0, 0, 2.5, 0",
      "6, 2.5, X'41', X'42', '0101', '1', '201401', X'00', 0, 0, 0, 0, 2.5, 0, 1, 1, X'00', X'00'",
      "7, 1, '中文', '201301', '0101', '1', '201403', '1', 214748.3647, 214748.3648, -214748.3648, -214748.3649, "
      "0, 0, 0, 1, NULL, -4800",
      "13, 1, 'H', '201301', '0101', '1', '201403', NULL, NULL, NULL, 1, NULL, 0, 0, 0, 1, 1, NULL",  // null amounts
      // Cells that do not convert: the same message either way.
      "8, 1, 'H', '201301', '0101', '1', '201403', '2', 'abc', 1, 1, 1, 0, 0, 0, 1, 1, 1",
      "9, 1, 'H', '201301', '0101', '1', '201403', '2', 1, 1e300, 1, 1, 0, 0, 0, 1, 1, 1",
      "10, 'abc', 'H', '201301', '0101', '1', '201403', '2', 1, 1, 1, 1, 0, 0, 0, 1, 1, 1",
      "11, 1, 'H', '201301', '0101', '1', '201403', '2', 1, 1, 1, 1, 2147483648, 0, 0, 1, 1, 1",
      "12, 1, 'H', '201301', '0101', '1', '201403', '2', 1, 1, 1, 1, 0, 0, 0, 'maybe', 1, 1",
  };
  for (const char* values : rows) Sql(std::string("INSERT INTO D VALUES (") + values + ")");
  const size_t cases = std::size(rows);

  // Each row read both ways from its own query, fresh and with its key
  // read before; forward and buffered; JNSD given a second time.
  const auto read = [&](bool fields, bool forward, bool keyRead, const std::string& select) {
    Ref<IDBQuery> query = parts().db->NewQuery();
    const std::string sql = "SELECT " + select + " FROM D ORDER BY N";
    if (forward) EXPECT_TRUE(QueryRef<IDBForwardQuery>(query)->OpenForward(sql));
    else EXPECT_TRUE(query->OpenSQL(sql));
    QueryColumns columns(*query, Row::ClassProps());
    DetailColumns bound(columns);
    std::string text;
    for (; !query->Eof(); query->Next()) {
      Ref<Row> row = MakeRef<Row>();
      if (keyRead) row->FixKey();
      try {
        if (fields) bound.Read(*row);
        else columns.WriteRow(*row, false);
        text += Dump(*row) + "\n";
      } catch (const std::exception& e) {
        text += std::string("raised ") + e.what() + "\n";
      }
    }
    return text;
  };
  // The row's own fields (X has no property; FYKCBZ left out, the new
  // row's 4800 stays); with FYKCBZ and two properties given twice; and with
  // IsTemp, a property of another kind, which takes every row the query's way.
  const std::string own = "N, KJYWRID, HZID, MXSDYF, SDXM, BBLB, SDYF, JZBL, JNSD, SRE, YNSE, SL, SKFDFS, JSGS, XHBS, X";
  for (const std::string& select : {own, own + ", FYKCBZ, JNSD * 2 AS jnsd, '9' AS HZID", std::string("*")}) {
    for (bool forward : {true, false}) {
      for (bool keyRead : {false, true}) {
        const std::string bound = read(true, forward, keyRead, select);
        EXPECT_EQ(bound, read(false, forward, keyRead, select))
            << select << " forward " << forward << " key read " << keyRead;
        EXPECT_EQ(static_cast<size_t>(std::count(bound.begin(), bound.end(), '\n')), cases);
        // Of two columns of a property, the later one is kept.
        EXPECT_NE(bound.find(select.find("'9'") == std::string::npos ? "HZID=HZ_1_A;" : "HZID=9;"),
                  std::string::npos)
            << bound;
        size_t raised = 0;
        for (size_t at = bound.find("raised"); at != std::string::npos; at = bound.find("raised", at + 1)) ++raised;
        EXPECT_GE(raised, 4u) << bound;
      }
    }
  }
}

}  // namespace
}  // namespace kq::test
