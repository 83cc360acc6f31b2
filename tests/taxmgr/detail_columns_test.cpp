// A detail row read through its bound fields (DetailColumns) is the row the
// query's own copy gives (QueryColumns::WriteRow): every amount to the
// ten-thousandth, texts and numbers, null and empty cells, texts in numeric
// columns and numbers in text columns, blobs, wide and out-of-range values,
// a column given twice, a column of another kind of property, a key read
// before, and the same message where a cell does not convert.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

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

class DetailColumnsTest : public TaxManagerTest {
 protected:
  // Each row of the select from the table, one line a row: read through
  // the row's own fields (fields) or the query's own copy, forward or
  // buffered, into a fresh row or one whose key was read before; a row that
  // raises is its message.
  std::string ReadRows(const std::string& table, bool fields, bool forward, bool keyRead,
                       const std::string& select) {
    Ref<IDBQuery> query = parts().db->NewQuery();
    const std::string sql = "SELECT " + select + " FROM " + table + " ORDER BY N";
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
  }
};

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
    return ReadRows("D", fields, forward, keyRead, select);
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

// A statement with a column for every amount gathers the amounts straight
// from the cells: the same rows as the query's own copy, amounts at the ends
// of four and eight bytes, nulls, empty and long texts, quotes, and cells
// that do not convert.
TEST_F(DetailColumnsTest, ARowWithAColumnForEveryAmountIsTheRowOfTheQuerysOwnCopy) {
  std::vector<std::string> amountNames;
#define KQ_AMOUNT_NAME(name) amountNames.push_back(#name);
  KQ_DETAIL_AMOUNTS(KQ_AMOUNT_NAME)
#undef KQ_AMOUNT_NAME
  std::string columns = "N, KJYWRID, HZID, MXSDYF, SDXM, BBLB, SDYF, JZBL, Tag, SKFDFS, JSGS, XHBS";
  for (const std::string& name : amountNames) columns += ", " + name;
  Sql("CREATE TABLE E (" + columns + ")");

  const char* amounts[] = {"0",       "NULL",       "1",          "-1",         "0.0001",     "-0.0001",
                           "20000.5", "214748.3647", "214748.3648", "-214748.3648", "-214748.3649", "922337203685477",
                           "-922337203685477", "0.00005", "4800",    "3",          "2545.1234",  "''"};
  const std::string texts[] = {"'6B382A32-9377-456A-83F1-0FF98F6A4D7C'", "''", "NULL", "'it''s \"quoted\"'",
                               "'" + std::string(100, 'x') + "'", "'中文的长文本'", "'201403'"};
  const auto text = [&](int i) { return texts[static_cast<size_t>(i) % std::size(texts)]; };
  const auto amount = [&](int i) { return std::string(amounts[static_cast<size_t>(i) % std::size(amounts)]); };
  int n = 0;
  for (int r = 0; r < 40; ++r, ++n) {
    // Rows of a summary's HZID one after another and between others.
    std::string values = std::to_string(n) + ", 1, " + (r % 3 == 0 ? text(0) : text(r)) + ", '2013" +
                         (r % 12 < 9 ? "0" : "") + std::to_string(r % 12 + 1) + "', '0101', " + text(r + 1) + ", " +
                         text(r + 2) + ", " + text(r + 3) + ", " + text(r + 4) + ", " + std::to_string(r % 4) +
                         ", 3, -1";
    for (size_t a = 0; a < amountNames.size(); ++a) values += ", " + amount(r * 7 + static_cast<int>(a) * (r % 5 + 1));
    Sql("INSERT INTO E (" + columns + ") VALUES (" + values + ")");
  }
  // Cells of another kind, each in its own row: a text and an amount out of
  // range (which do not convert), a blob in an amount, a real in a text.
  for (const char* odd : {"'abc'", "1e300", "X'00'"}) {
    std::string values = std::to_string(n++) + ", 1, 'H', '201301', '0101', '1', '201403', '2', '', 0, 3, -1";
    for (size_t a = 0; a < amountNames.size(); ++a) values += a == 5 ? std::string(", ") + odd : ", 1";
    Sql("INSERT INTO E (" + columns + ") VALUES (" + values + ")");
  }
  Sql("INSERT INTO E (" + columns + ") SELECT " + std::to_string(n++) +
      ", 1, 2.5, '201301', '0101', '1', '201403', '2', ''" + ", 0, 3, -1" +
      [&] {
        std::string rest;
        for (size_t a = 0; a < amountNames.size(); ++a) rest += ", 1";
        return rest;
      }());

  const auto read = [&](bool fields, bool forward, bool keyRead, const std::string& select) {
    return ReadRows("E", fields, forward, keyRead, select);
  };
  // Every column; the amounts in another order; and one amount given twice.
  std::string reversed = "N, KJYWRID, HZID, MXSDYF, SDXM, BBLB, SDYF, JZBL, Tag, SKFDFS, JSGS, XHBS";
  for (auto it = amountNames.rbegin(); it != amountNames.rend(); ++it) reversed += ", " + *it;
  for (const std::string& select : {std::string("*"), reversed, std::string("*, SRE * 2 AS SRE")}) {
    for (bool forward : {true, false}) {
      for (bool keyRead : {false, true}) {
        const std::string bound = read(true, forward, keyRead, select);
        EXPECT_EQ(bound, read(false, forward, keyRead, select))
            << select << " forward " << forward << " key read " << keyRead;
        EXPECT_EQ(static_cast<int>(std::count(bound.begin(), bound.end(), '\n')), n);
        size_t raised = 0;
        for (size_t at = bound.find("raised"); at != std::string::npos; at = bound.find("raised", at + 1)) ++raised;
        EXPECT_GE(raised, 2u) << bound;
        EXPECT_NE(bound.find("HZID=it's \"quoted\";"), std::string::npos) << bound;
      }
    }
  }
}

}  // namespace
}  // namespace kq::test
