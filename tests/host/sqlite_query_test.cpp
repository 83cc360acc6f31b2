// Queries read cells by their type: numbers stay numbers, and every reading
// (text, amount, integer) is the one SQLite's own text of the value gives.
#include "host/sqlite_query.h"

#include <gtest/gtest.h>

#include <cmath>

#include <sqlite3.h>

#include "host/db_rows.h"
#include "kq/errors.h"
#include "kq/base/decimal_text.h"
#include "temp_dir.h"

namespace kq::host {
namespace {

class SqliteQueryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string error;
    db_ = SqliteDB::Open(dir_ / "query.db", &error);
    ASSERT_TRUE(db_) << error;
    // X has no declared type, so SQLite applies no conversion on insert and each value keeps the
    // type it was written with.
    ASSERT_TRUE(db_->Exec("CREATE TABLE V (ID INTEGER PRIMARY KEY, X)"));
  }

  // The amount SQLite's text of a value reads as (the exact reading).
  static int64_t AmountOfText(const std::string& text) {
    // Amounts are integers scaled by four decimals, so the text "1234.5" gives 12345000.
    int64_t raw = 0;
    // EXPECT rather than ASSERT, because a fatal assertion can only be used in a function
    // returning void.
    EXPECT_EQ(ParseScaledDecimal(text, 4, raw), DecimalStatus::Ok) << text;
    return raw;
  }

  // Declared before db_ and so destroyed after it: the connection is let go before its folder is
  // removed.
  test::TempDir dir_;
  Ref<SqliteDB> db_;
};

TEST_F(SqliteQueryTest, NumbersReadAsSqliteReadsThem) {
  // Reals near ties of ten-thousandths, large ones, integers and texts.
  const char* values[] = {"1234.5",      "0.1 + 0.2",  "1.15 * 3",       "-2.675",      "1.00005",
                          "2.00015",     "-7.00025",   "99999999.99995", "123456789.1234", "1e-05",
                          "5e-05",       "1e15 / 7",   "20000.0",        "-0.0",        "12",
                          "-9000000000", "'0101'",     "' 12.7abc'",     "'abc'",       "''"};
  // The listed values take IDs 1 to 20, clear of the sweep, which starts at 1000. They are pasted
  // in as SQL expressions, so SQLite computes sums such as 0.1 + 0.2 itself.
  int id = 0;
  for (const char* v : values)
    ASSERT_TRUE(db_->Exec("INSERT INTO V VALUES (" + std::to_string(++id) + ", " + v + ")")) << v;
  // A bounded sweep of computed amounts, as the tax arithmetic stores them.
  for (int i = 0; i < 2000; ++i)
    ASSERT_TRUE(db_->Exec("INSERT INTO V VALUES (?, ?)", {int64_t{1000 + i}, (i * 7919 % 100003) / 3.0 + 0.00005 * i}));

  DBResult expected;
  // SQLite's own casts are the expected answers: text in column 1, integer in column 2, type name
  // in column 3. Both queries order by ID, so their rows can be walked in step.
  ASSERT_TRUE(db_->Select("SELECT X, CAST(X AS TEXT), CAST(X AS INTEGER), typeof(X) FROM V ORDER BY ID", {}, expected));
  Ref<IDBQuery> q = db_->NewQuery();
  ASSERT_TRUE(q->OpenSQL("SELECT X FROM V ORDER BY ID"));
  // A second interface on the same query. It follows the current row, so q->Next() moves these
  // readings as well.
  Ref<IDBRowCells> cells = QueryRef<IDBRowCells>(q);
  ASSERT_TRUE(cells);
  ASSERT_EQ(q->RecordCount(), static_cast<int32_t>(expected.rows.size()));
  for (const std::vector<DBCell>& row : expected.rows) {
    const std::string& text = row[1].text;
    const std::string& type = row[3].text;
    Ref<IDBField> f = q->Fields()->FieldByIndex(0);
    EXPECT_EQ(f->AsString(), text);
    EXPECT_EQ(cells->CellText(0), text);
    const int32_t kind = type == "real" ? IDBRowCells::kReal : type == "integer" ? IDBRowCells::kInteger
                                                                                  : IDBRowCells::kText;
    EXPECT_EQ(cells->CellKind(0), kind) << text;
    // Text cells are left out here; their amounts follow the prefix rule checked in the next test.
    if (kind != IDBRowCells::kText) {
      EXPECT_EQ(f->AsCurrency().raw, AmountOfText(text)) << text;
      EXPECT_EQ(cells->CellCurrency(0).raw, AmountOfText(text)) << text;
    }
    // AsInteger is limited to 32 bits and throws instead of truncating: -9000000000 and 1e15 / 7
    // take the second branch.
    if (std::llabs(row[2].integer) < 2147483647) EXPECT_EQ(f->AsInteger(), row[2].integer) << text;
    else EXPECT_THROW(f->AsInteger(), RangeError) << text;
    q->Next();
  }
  EXPECT_TRUE(q->Eof());
  EXPECT_EQ(cells->CellKind(0), IDBRowCells::kNull);  // past the last row
}

// Amount and integer use different prefixes. For "-3e2x" the amount reads -3e2, giving -300 and
// raw -3000000, while the integer stops at the "e" and gives -3. An incomplete exponent as in "1e"
// is dropped, and text without a leading number gives 0.
TEST_F(SqliteQueryTest, TextsReadAsTheirNumericPrefix) {
  const struct {
    const char* text;
    int64_t raw;
    int32_t integer;
  } cases[] = {
      {"12.5", 125000, 12},     {" 12.7abc", 127000, 12}, {"-3e2x", -3000000, -3}, {"abc", 0, 0},
      {"", 0, 0},               {"+4.25", 42500, 4},      {"1e", 10000, 1},        {".5", 5000, 0},
  };
  for (const auto& c : cases) {
    // Emptying the table lets every case use ID 1 and leaves one row to read.
    ASSERT_TRUE(db_->Exec("DELETE FROM V"));
    ASSERT_TRUE(db_->Exec("INSERT INTO V VALUES (1, ?)", {std::string(c.text)}));
    Ref<IDBQuery> q = db_->NewQuery();
    ASSERT_TRUE(q->OpenSQL("SELECT X FROM V"));
    EXPECT_EQ(q->Fields()->FieldByIndex(0)->AsString(), c.text);
    EXPECT_EQ(q->Fields()->FieldByIndex(0)->AsCurrency().raw, c.raw) << c.text;
    EXPECT_EQ(q->Fields()->FieldByIndex(0)->AsInteger(), c.integer) << c.text;
  }
}

TEST_F(SqliteQueryTest, BoundQueriesRunAgainWithOtherValuesAndFailCleanly) {
  // Row i holds i letters "a", so the bound "aaa" excludes row 3 alone. Starting from 2, the
  // expected text is "245".
  for (int i = 1; i <= 5; ++i) ASSERT_TRUE(db_->Exec("INSERT INTO V VALUES (?, ?)", {int64_t{i}, std::string(i, 'a')}));
  const std::string sql = "SELECT ID FROM V WHERE ID >= ? AND X <> ? ORDER BY ID";
  for (int from = 1; from <= 5; ++from) {
    Ref<IDBQuery> q = OpenQuery(*db_, sql, {int64_t{from}, std::string("aaa")});
    std::string ids;
    for (; !q->Eof(); q->Next()) ids += q->Fields()->FieldByIndex(0)->AsString();
    std::string want;
    for (int i = from; i <= 5; ++i)
      if (i != 3) want += std::to_string(i);
    EXPECT_EQ(ids, want);
  }
  ASSERT_TRUE(db_->Exec("INSERT INTO V VALUES (9, 'z')"));
  // Unlike OpenSQL, which answers false, OpenQuery throws when the statement cannot be compiled or
  // run.
  EXPECT_THROW(OpenQuery(*db_, "SELECT NOSUCH FROM V WHERE ID = ?", {int64_t{1}}), DatabaseError);
  db_->FailStatementAt(1);
  EXPECT_THROW(OpenQuery(*db_, sql, {int64_t{1}, std::string()}), DatabaseError);
  // The same SQL text works again right after its injected failure. From ID 9 on there is just the
  // row added above, and "z" differs from the empty text.
  EXPECT_EQ(OpenQuery(*db_, sql, {int64_t{9}, std::string()})->RecordCount(), 1);
}

TEST_F(SqliteQueryTest, TheFileIsInWriteAheadLogMode) {
  DBResult mode;
  ASSERT_TRUE(db_->Select("PRAGMA journal_mode", {}, mode));
  EXPECT_EQ(mode.rows.at(0).at(0).text, "wal");
  // The result object is reused, so Select must replace its rows; otherwise the first row would
  // still be the journal mode.
  ASSERT_TRUE(db_->Select("PRAGMA synchronous", {}, mode));
  EXPECT_EQ(mode.rows.at(0).at(0).integer, 1);  // NORMAL
}

TEST_F(SqliteQueryTest, RowsKeepEachCellsTypeAndBytes) {
  sqlite3_stmt* stmt = nullptr;
  // The cast blob gives a text with a zero byte in the middle, and the last two columns differ
  // only in type, both being empty.
  ASSERT_EQ(sqlite3_prepare_v2(db_->Handle(),
                               "SELECT NULL, -9000000000, 0.5, CAST(X'610062' AS TEXT), X'00FF10', '', X''", -1, &stmt,
                               nullptr),
            SQLITE_OK);
  QueryRows rows(stmt);
  ASSERT_EQ(sqlite3_step(stmt), SQLITE_ROW);
  rows.Append(stmt);
  rows.Append(stmt);  // twice: the second row's texts follow the first's
  // SQLite frees its column memory here, so the checks below pass only if Append copied the bytes.
  sqlite3_finalize(stmt);
  ASSERT_EQ(rows.Count(), 2u);
  for (size_t r = 0; r < 2; ++r) {
    EXPECT_EQ(rows.TypeAt(r, 0), CellType::Null);
    EXPECT_EQ(rows.CellAt(r, 1).type, CellType::Integer);
    EXPECT_EQ(rows.CellAt(r, 1).integer, -9000000000);
    EXPECT_EQ(rows.CellAt(r, 2).type, CellType::Real);
    EXPECT_EQ(rows.CellAt(r, 2).real, 0.5);
    EXPECT_EQ(rows.CellAt(r, 3).type, CellType::Text);
    // The explicit length is needed, because a string built from the literal alone would end at
    // the zero byte.
    EXPECT_EQ(rows.CellAt(r, 3).text, std::string("a\0b", 3));
    EXPECT_EQ(rows.CellAt(r, 4).type, CellType::Blob);
    EXPECT_EQ(rows.CellAt(r, 4).text, std::string("\0\xFF\x10", 3));
    EXPECT_EQ(rows.CellAt(r, 5).type, CellType::Text);
    EXPECT_EQ(rows.CellAt(r, 5).text, "");
    // An empty blob must stay a blob: SQLite returns a null pointer for its bytes, so only the
    // column type tells it from NULL.
    EXPECT_EQ(rows.CellAt(r, 6).type, CellType::Blob);
  }
}

}  // namespace
}  // namespace kq::host
