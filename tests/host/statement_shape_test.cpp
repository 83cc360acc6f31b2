// Statements run from the prepared statement of their shape answer what
// SQLite answers for the text as written: the same rows, types, values to
// the bit, column names, errors and stored rows.
#include "host/statement_shape.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <optional>
#include <random>

#include "host/shape_pattern.h"
#include "host/sqlite_db.h"
#include "kq/base/format.h"
#include "tests/host/query_outcome.h"

namespace kq::host {
namespace {

constexpr const char* kSetup =
    "CREATE TABLE T (ID INTEGER PRIMARY KEY, CODE TEXT, AMOUNT REAL, N NUMERIC, NOTE TEXT, B BLOB, X);"
    "INSERT INTO T VALUES (1, '0101', 1234.5, 12.5, 'it''s -- here', X'00', 5);"
    "INSERT INTO T VALUES (2, '0103', 100000, '7', 'a_b%', X'00FF', '5');"
    "INSERT INTO T VALUES (3, '101', -0.0, NULL, NULL, NULL, 0.1);"
    "INSERT INTO T VALUES (4, '中文x', 0.3, 0, '/* c */', X'', -7);";

// Two connections over the same rows: one runs texts from their shapes, the
// other as SQLite reads them.
class StatementShapeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    for (Ref<SqliteDB>* db : {&shaped_, &plain_}) {
      std::string error;
      *db = SqliteDB::Open(":memory:", &error);
      ASSERT_TRUE(*db) << error;
      ASSERT_TRUE((*db)->Exec(kSetup, {}, &error)) << error;
    }
    plain_->SetShaping(false);
  }

  // The outcome of sql on a connection: its rows, or its error.
  static std::string Outcome(SqliteDB& db, const std::string& sql) {
    DBResult r;
    std::string error;
    if (!db.Select(sql, {}, r, &error)) return "error: " + error;
    return test::ResultDump(r);
  }
  std::string Table() { return Outcome(*plain_, "SELECT *, typeof(AMOUNT), typeof(N), typeof(X) FROM T ORDER BY ID"); }
  std::string ShapedTable() {
    return Outcome(*shaped_, "SELECT *, typeof(AMOUNT), typeof(N), typeof(X) FROM T ORDER BY ID");
  }

  Ref<SqliteDB> shaped_;
  Ref<SqliteDB> plain_;
};

// Each text with the number of values its shape takes out (-1: no shape; a
// shape that does not compile runs as written too).
struct ShapeCase {
  const char* sql;
  int values;
};

const ShapeCase kQueries[] = {
    {"SELECT ID FROM T WHERE NOTE = 'it''s -- here' ORDER BY ID", 1},
    {"SELECT ID FROM T WHERE NOTE = '/* c */' -- a comment 'x'\n", 1},
    {"SELECT ID /* 'no value' */ FROM T WHERE ID > 1", 1},
    {"SELECT ID FROM T WHERE AMOUNT = 1e5 OR AMOUNT = 1E+5 OR AMOUNT < 12.5e-1", 3},
    {"SELECT ID FROM T WHERE AMOUNT = -0 AND ID = 3", 2},
    {"SELECT ID FROM T WHERE AMOUNT = -0.0 AND 1/AMOUNT < 0", 3},
    {"SELECT ID FROM T WHERE B = X'00' OR B = x'00ff' OR B = X''", 3},
    {"SELECT ID FROM T WHERE CODE IN ('0101', '0103', 101) ORDER BY ID", 3},
    {"SELECT ID FROM T WHERE NOTE LIKE 'a\\_b%' ESCAPE '\\'", 2},
    {"SELECT ID FROM T WHERE NOTE LIKE '%''s%'", 1},
    {"SELECT ID, CODE FROM T ORDER BY 2 DESC, 1", 0},
    {"SELECT CODE, COUNT(*) FROM T WHERE ID < 9 GROUP BY 1 HAVING COUNT(*) > 0 ORDER BY 1 LIMIT 2", 1},
    {"SELECT 1, 'x', 2.5, NULL, X'01', -3 FROM T WHERE ID = 1", 1},
    {"SELECT (SELECT COUNT(*) FROM T WHERE CODE = '0101') FROM T WHERE ID = 2", 1},
    {"SELECT ID FROM T WHERE CODE = 0101", 1},
    {"SELECT ID FROM T WHERE CODE = 101 OR CODE = '101'", 2},
    {"SELECT ID FROM T WHERE N = '12.50' OR N = 7 OR N = '0'", 3},
    {"SELECT ID FROM T WHERE X = 5 OR X = '-7' OR X = 0.1", 3},
    {"SELECT ID FROM T WHERE ID < 9223372036854775807 AND ID > -9223372036854775808", 1},
    {"SELECT ID FROM T WHERE AMOUNT < 9223372036854775808 AND ID > 0x2", 0},
    {"SELECT ID FROM T WHERE AMOUNT BETWEEN .5 AND 1234.50", 2},
    {"SELECT ID FROM T WHERE AMOUNT = 0.3 OR AMOUNT = 0.1 + 0.2", 3},
    {"SELECT ID FROM T WHERE NOTE IS NULL OR N IS NOT NULL", 2},
    {"SELECT ID FROM T WHERE NOTE NOT NULL", 1},  // "NOT ?" does not compile,
    {"SELECT ID FROM T WHERE CAST(AMOUNT AS VARCHAR(10)) = '1234.5'", 2},  // nor "VARCHAR(?)",
    {"SELECT ID FROM T ORDER BY ID LIMIT 2 OFFSET 1", 0},
    {"select id from t where code = '中文' || 'x'", 2},
    {"SELECT ID FROM T WHERE typeof(1e0) = 'real' AND typeof(1) = 'integer' AND typeof(NULL) = 'null' AND "
     "typeof(X'01') = 'blob' AND ID = 1",
     9},
    {"SELECT ID FROM T WHERE NOTE = 'unterminated", -1},
    {"SELECT ID FROM T WHERE ID = 1abc", -1},
    {"SELECT ID FROM T WHERE B = X'0'", -1},
    {"SELECT ID FROM T WHERE ID = ?", -1},
    {"SELECT ID FROM T WHERE ID = :id", -1},
    {"SELECT 1; SELECT ID FROM T WHERE ID = 2", -1},
    {"SELECT ID FROM T WHERE ID = 2;  -- the end", 1},
    {"SELECT ID FROM NOWHERE WHERE ID = 2", 1},
    {"WITH C(K) AS (SELECT CODE FROM T WHERE ID > 1) SELECT K FROM C WHERE K <> 'x' ORDER BY K", 2},
    {"SELECT T.ID FROM T JOIN T AS U ON U.ID = T.ID + 1 WHERE U.CODE > '0' ORDER BY 1", 2},
    {"SELECT ID FROM T WHERE \"CODE\" = '0101' OR [ID] = 3 OR `ID` = 4", 3},
    {"PRAGMA table_info(T)", -1},
    {"EXPLAIN QUERY PLAN SELECT ID FROM T WHERE ID = 1", -1},
};

TEST_F(StatementShapeTest, QueriesAnswerAsTheirTextsDo) {
  for (const ShapeCase& c : kQueries) {
    SCOPED_TRACE(c.sql);
    std::optional<StatementShape> shape = ShapeOf(c.sql);
    EXPECT_EQ(shape ? static_cast<int>(shape->values.size()) : -1, c.values) << (shape ? shape->text : "");
    EXPECT_EQ(Outcome(*shaped_, c.sql), Outcome(*plain_, c.sql));
    EXPECT_EQ(test::QueryOutcome(*shaped_, c.sql), test::QueryOutcome(*plain_, c.sql));
    // Run again: now from the kept statement.
    EXPECT_EQ(test::QueryOutcome(*shaped_, c.sql), test::QueryOutcome(*plain_, c.sql));
  }
}

const ShapeCase kCommands[] = {
    {"INSERT INTO T (ID, CODE, AMOUNT, N, NOTE, B, X) VALUES (10, 0103, 1234.50, '7.0', 'it''s', X'00', '5')", 7},
    {"INSERT INTO T (ID, CODE, AMOUNT, N, X) VALUES (11, 'a', '12.5', '1e3', 1e3), (12, -0, -0.0, -1.5, NULL)", 10},
    {"UPDATE T SET AMOUNT = AMOUNT * 1.1, NOTE = NULL WHERE CODE LIKE '01%'", 3},
    {"UPDATE T SET NOTE = 'x -- y' || NOTE WHERE ID IN (1, 2, 3) RETURNING ID, 'z'", 4},
    {"REPLACE INTO T (ID, CODE, AMOUNT) VALUES (1, '0101', -0.0)", 3},
    {"INSERT INTO T (ID) VALUES (2)", 1},
    {"INSERT INTO T (ID, CODE) SELECT ID + 100, 'c' FROM T WHERE ID < 3", 1},
    {"DELETE FROM T WHERE ID IN (11, 12) -- bye", 2},
    {"DELETE FROM T WHERE NOTE = 'never'", 1},
    {"CREATE TABLE U (A TEXT DEFAULT 'x')", -1},
};

TEST_F(StatementShapeTest, CommandsStoreWhatTheirTextsStore) {
  for (const ShapeCase& c : kCommands) {
    SCOPED_TRACE(c.sql);
    std::optional<StatementShape> shape = ShapeOf(c.sql);
    EXPECT_EQ(shape ? static_cast<int>(shape->values.size()) : -1, c.values);
    Ref<IDBCommand> a = shaped_->NewCommand(false);
    Ref<IDBCommand> b = plain_->NewCommand(false);
    const bool ok = b->ExecuteSQL(c.sql);
    EXPECT_EQ(a->ExecuteSQL(c.sql), ok);
    EXPECT_EQ(a->LastErrorText(), b->LastErrorText());
    EXPECT_EQ(ShapedTable(), Table());
  }
}

// Decimals of every length and exponent: where the shape takes one out,
// its value is the double SQLite reads for the literal, to the bit.
TEST_F(StatementShapeTest, DecimalsBindAsSQLiteReadsThem) {
  std::mt19937_64 random(20140301);
  int shapedCount = 0;
  int amounts = 0;
  for (int batch = 0; batch < 40; ++batch) {
    std::vector<std::string> literals;
    std::string select = "SELECT ";
    for (int k = 0; k < 250; ++k) {
      const int digits = 1 + static_cast<int>(random() % 20);
      std::string lit;
      for (int d = 0; d < digits; ++d) lit += static_cast<char>('0' + random() % 10);
      const int point = static_cast<int>(random() % (digits + 1));
      if (k % 2 == 0) lit.insert(lit.size() - std::min<size_t>(2, lit.size()), ".");  // an amount's form
      else if (point < digits) lit.insert(static_cast<size_t>(point), ".");
      if (k % 7 == 0) lit += Format("e%d", static_cast<int>(random() % 60) - 30);
      if (lit.find('.') == std::string::npos && lit.find('e') == std::string::npos) lit += ".0";
      literals.push_back(lit);
      select += (k ? ", " : "") + lit;
    }
    DBResult read;
    std::string error;
    ASSERT_TRUE(plain_->Select(select, {}, read, &error)) << error;
    ASSERT_EQ(read.rows.size(), 1u);
    for (size_t k = 0; k < literals.size(); ++k) {
      std::optional<StatementShape> shape = ShapeOf("SELECT ID FROM T WHERE AMOUNT = " + literals[k]);
      ASSERT_TRUE(shape) << literals[k];
      if (shape->values.empty()) continue;
      ++shapedCount;
      const double* bound = std::get_if<double>(&shape->values[0].value);
      ASSERT_TRUE(bound) << literals[k];
      const DBCell& cell = read.rows[0][k];
      ASSERT_EQ(cell.type, DBCell::Type::Real) << literals[k];
      EXPECT_EQ(std::memcmp(bound, &cell.real, sizeof(double)), 0)
          << literals[k] << " bound " << *bound << " read " << cell.real;
      if (k % 2 == 0 && literals[k].size() <= 17 && k % 7 != 0) ++amounts;
    }
  }
  // Almost every literal is shaped; amounts of up to 15 digits always.
  EXPECT_GT(shapedCount, 40 * 250 * 3 / 4);
  EXPECT_GT(amounts, 0);
  for (const char* amount : {"0.01", "-1234.56", "999999999999.99", "19232.50", "0.10", "12345678901234.5"}) {
    std::optional<StatementShape> shape = ShapeOf(std::string("SELECT ID FROM T WHERE AMOUNT = ") + amount);
    ASSERT_TRUE(shape);
    EXPECT_EQ(shape->values.size(), 1u) << amount;
  }
}

// Numbers read against a known shape's pattern (where plain ones are read
// in one pass): a number matches only where the shape reading takes it out,
// with the same value to the bit; amounts and counts of up to 15 digits
// always match.
TEST_F(StatementShapeTest, NumbersMatchAsTheShapeReadsThem) {
  const std::optional<StatementShape> known = ShapeOf("SELECT ID FROM T WHERE AMOUNT = 1.5");
  ASSERT_TRUE(known);
  const std::optional<ShapePattern> pattern = ShapePattern::Of(*known);
  ASSERT_TRUE(pattern);
  std::mt19937_64 random(20140302);
  std::vector<std::string> numbers = {"0",     "007",   "5.",    "0.00",  "1.10",  "0.1",   "0.3",  "100000",
                                      "123456789012345", "1234567890123456", "12345678901234.5", "999999999999.99",
                                      "1.5e3", "2E2",   "1.2.3", "0x1F",  "12abc", "1_0",   "9.99999999999999"};
  for (int k = 0; k < 4000; ++k) {
    const int digits = 1 + static_cast<int>(random() % 17);
    std::string n;
    for (int d = 0; d < digits; ++d) n += static_cast<char>('0' + random() % 10);
    if (k % 3 != 0) n.insert(n.size() - std::min<size_t>(static_cast<size_t>(k % 3 == 1 ? 2 : 4), n.size()), ".");
    numbers.push_back(n);
  }
  int plain = 0;
  for (const std::string& n : numbers) {
    SCOPED_TRACE(n);
    const std::string sql = "SELECT ID FROM T WHERE AMOUNT = " + n;
    std::vector<ShapeLiteral> literals;
    const bool matched = pattern->Match(sql, literals);
    const std::optional<StatementShape> read = ShapeOf(sql);
    const bool shaped = read && read->text == known->text;
    EXPECT_EQ(matched, shaped);
    if (matched && shaped) {
      ASSERT_EQ(literals.size(), 1u);
      const DBBinding b = BindingOf(literals[0]);
      EXPECT_EQ(b.value.index(), read->values[0].value.index());
      if (const double* x = std::get_if<double>(&b.value)) {
        const double* y = std::get_if<double>(&read->values[0].value);
        ASSERT_TRUE(y);
        EXPECT_EQ(std::memcmp(x, y, sizeof(double)), 0) << *x << " " << *y;
      } else {
        EXPECT_EQ(b.value, read->values[0].value);
      }
    }
    const size_t point = n.find('.');
    const size_t length = n.size() - (point == std::string::npos ? 0 : 1);
    if (length <= 15 && n.find_first_not_of("0123456789.") == std::string::npos && point == n.rfind('.') &&
        (point == std::string::npos || n.size() - point <= 3)) {
      EXPECT_TRUE(matched);
      ++plain;
    }
    EXPECT_EQ(Outcome(*shaped_, sql), Outcome(*plain_, sql));
  }
  EXPECT_GT(plain, 1000);
}

// A text read against the pattern of another text's shape: where it
// matches, the shape reading gives the same shape and the same values;
// where a literal could read otherwise, it does not match.
struct PatternCase {
  const char* known;  // the text whose shape is known
  const char* other;  // a text read against its pattern
  bool patterned;     // the known shape has a pattern
  bool matches;
};

const PatternCase kPatterns[] = {
    {"SELECT ID FROM T WHERE CODE = '0101' AND ID > 1", "SELECT ID FROM T WHERE CODE = 'it''s -- x' AND ID > 3", true,
     true},
    {"SELECT ID FROM T WHERE CODE = '0101' AND ID > 1", "SELECT ID FROM T WHERE CODE = 101 AND ID > '1'", true, true},
    {"SELECT ID FROM T WHERE CODE = '0101' AND ID > 1", "SELECT ID FROM T WHERE CODE = null AND ID > 2.5", true, true},
    {"SELECT ID FROM T WHERE CODE = '0101' AND ID > 1", "SELECT ID FROM T WHERE CODE = '' AND ID > .5e1", true, true},
    {"SELECT ID FROM T WHERE B = X'00' OR B = 1", "SELECT ID FROM T WHERE B = x'00ff' OR B = X''", true, true},
    {"SELECT ID FROM T WHERE B = X'00' OR B = 1", "SELECT ID FROM T WHERE B = X'0' OR B = 1", true, false},
    // The shape leaves out the statement's end, which its texts then read whole.
    {"SELECT ID FROM T WHERE ID = 2;", "SELECT ID FROM T WHERE ID = 3;", true, false},
    {"SELECT ID FROM T WHERE ID = 2", "SELECT ID FROM T WHERE ID = 0x10", true, false},
    {"SELECT ID FROM T WHERE ID = 2", "SELECT ID FROM T WHERE ID = 99999999999999999999", true, false},
    {"SELECT ID FROM T WHERE ID = 2", "SELECT ID FROM T WHERE ID = 1.5e99999", true, false},
    {"SELECT ID FROM T WHERE ID = 2", "SELECT ID FROM T WHERE ID = 1234567890.1234567890", true, false},
    {"SELECT ID FROM T WHERE ID = 2", "SELECT ID FROM T WHERE ID = 2abc", true, false},
    {"SELECT ID FROM T WHERE ID = 2", "SELECT ID FROM T WHERE ID = NULLX", true, false},
    {"SELECT ID FROM T WHERE ID = 2", "SELECT ID FROM T WHERE ID = ID", true, false},
    {"SELECT ID FROM T WHERE ID = 2", "SELECT ID FROM T WHERE ID = 2 -- two", true, false},
    {"SELECT ID FROM T WHERE CODE = 'a' AND ID = 1", "SELECT ID FROM T WHERE CODE = 'a'' AND ID = 1", true, false},
    {"SELECT ID FROM T WHERE CODE = 'a' AND ID = 1", "SELECT ID FROM T WHERE CODE = 'a' AND ID = 1 AND ID = 2", true,
     false},
    {"SELECT ID FROM T WHERE ID IN (1, 2)", "SELECT ID FROM T WHERE ID IN (1, 2, 3)", true, false},
    {"SELECT ID FROM T WHERE ID IN (1,2)", "SELECT ID FROM T WHERE ID IN ('1',NULL)", true, true},
    {"SELECT 1, ID FROM T WHERE ID = 2", "SELECT 3, ID FROM T WHERE ID = 2", true, false},
    {"SELECT 1, ID FROM T WHERE ID = 2", "SELECT 1, ID FROM T WHERE ID = 3", true, true},
    {"INSERT INTO T (ID, CODE, AMOUNT) VALUES (20, 'a', 1.5)", "INSERT INTO T (ID, CODE, AMOUNT) VALUES (21, 'b', -0)",
     true, false},
    {"INSERT INTO T (ID, CODE, AMOUNT) VALUES (20, 'a', 1.5)",
     "INSERT INTO T (ID, CODE, AMOUNT) VALUES (21, '中文', 12.25)", true, true},
    {"UPDATE T SET NOTE = 'a' WHERE ID = 1", "UPDATE T SET NOTE = 'x''y' WHERE ID = 4", true, true},
    // A value's place where a literal could join what stands beside it.
    {"SELECT ID FROM T WHERE ID =-1", "SELECT ID FROM T WHERE ID =-2", false, false},
    {"SELECT ID FROM T WHERE ID = 1+2", "SELECT ID FROM T WHERE ID = 3+4", false, false},
    {"SELECT ID FROM T WHERE NOTE = 'a'||NOTE", "SELECT ID FROM T WHERE NOTE = 'b'||NOTE", false, false},
};

TEST_F(StatementShapeTest, TextsMatchTheirShapesPatternOnlyWhereCertain) {
  for (const PatternCase& c : kPatterns) {
    SCOPED_TRACE(std::string(c.known) + " / " + c.other);
    std::optional<StatementShape> known = ShapeOf(c.known);
    ASSERT_TRUE(known);
    std::optional<ShapePattern> pattern = ShapePattern::Of(*known);
    ASSERT_EQ(pattern.has_value(), c.patterned);
    std::vector<ShapeLiteral> literals;
    const bool matched = pattern && pattern->Match(c.other, literals);
    EXPECT_EQ(matched, c.matches);
    if (matched) {
      std::optional<StatementShape> other = ShapeOf(c.other);
      ASSERT_TRUE(other);
      EXPECT_EQ(other->text, known->text);
      ASSERT_EQ(literals.size(), other->values.size());
      for (size_t i = 0; i < literals.size(); ++i) {
        const DBBinding b = BindingOf(literals[i]);
        EXPECT_EQ(b.value, other->values[i].value) << i;
        EXPECT_EQ(b.blob, other->values[i].blob) << i;
      }
    }
    // Both texts answer as written, the second one run after the first.
    for (const char* sql : {c.known, c.other}) {
      EXPECT_EQ(Outcome(*shaped_, sql), Outcome(*plain_, sql)) << sql;
      EXPECT_EQ(test::QueryOutcome(*shaped_, sql), test::QueryOutcome(*plain_, sql)) << sql;
    }
  }
}

// The texts of a few shapes, alternating: each read against the shapes used
// last stores what its text stores.
TEST_F(StatementShapeTest, AlternatingShapesStoreWhatTheirTextsStore) {
  for (int n = 0; n < 30; ++n) {
    const std::string note = n % 3 ? Format("'n''%d'", n) : std::string("NULL");
    const std::vector<std::string> texts = {
        Format("INSERT INTO T (ID, CODE, AMOUNT, NOTE, B) VALUES (%d, '%03d', %d.%02d, %s, X'%02x')", 100 + n, n,
               n * 7, n, note.c_str(), n),
        Format("UPDATE T SET AMOUNT = %d.5, N = '%d' WHERE ID = %d", n, n, 100 + n / 2),
        Format("DELETE FROM T WHERE ID = %d AND CODE = '%03d'", 100 + n - 3, n - 3),
    };
    for (const std::string& sql : texts) {
      Ref<IDBCommand> a = shaped_->NewCommand(false);
      Ref<IDBCommand> b = plain_->NewCommand(false);
      EXPECT_EQ(a->ExecuteSQL(sql), b->ExecuteSQL(sql)) << sql;
      EXPECT_EQ(a->LastErrorText(), b->LastErrorText()) << sql;
    }
  }
  EXPECT_EQ(shaped_->Shapes().Count(), 3u);
  EXPECT_EQ(ShapedTable(), Table());
}

// One statement's texts whose values change kind and come back: a number
// or null equal to the one a parameter holds is not bound again, so each
// place goes through equal values, other kinds, texts read whole (-0), a
// failing step, and back. Every row stores what its text stores.
TEST_F(StatementShapeTest, HeldValuesStoreWhatTheirTextsStore) {
  const std::vector<std::string> values = {"0.00", "0.00", "0",    "NULL", "'0'",  "0.0",   "1.5", "1.50",
                                           "X'00'", "NULL", "NULL", "0",    "'a''b'", "1e0", "0",   "-0"};
  const size_t n = values.size();
  for (size_t k = 0; k < 3 * n; ++k) {
    const std::string& x = values[k % n];
    const std::string& b = values[(k * 3 + 1) % n];
    const std::string& amount = values[(k * 5 + 2) % n];
    // Every fourth text repeats an ID, which the step refuses.
    const int id = 200 + static_cast<int>(k % 4 == 3 ? k - 1 : k);
    const std::vector<std::string> texts = {
        Format("INSERT INTO T (ID, X, B, AMOUNT, NOTE) VALUES (%d, %s, %s, %s, %s)", id, x.c_str(), b.c_str(),
               amount.c_str(), b.c_str()),
        Format("UPDATE T SET N = %s, X = %s WHERE ID = %d", amount.c_str(), x.c_str(), id - 1),
    };
    for (const std::string& sql : texts) {
      Ref<IDBCommand> shaped = shaped_->NewCommand(false);
      Ref<IDBCommand> plain = plain_->NewCommand(false);
      EXPECT_EQ(shaped->ExecuteSQL(sql), plain->ExecuteSQL(sql)) << sql;
      EXPECT_EQ(shaped->LastErrorText(), plain->LastErrorText()) << sql;
    }
    ASSERT_EQ(ShapedTable(), Table()) << k;
  }
  EXPECT_GT(shaped_->Shapes().Matched(), n);
}

// More shapes than the cache keeps: the oldest go, every answer stays right.
TEST_F(StatementShapeTest, TheCacheIsBounded) {
  for (int n = 1; n <= static_cast<int>(ShapedStatements::kDefaultCapacity) + 40; ++n) {
    std::string sql = "SELECT COUNT(*) FROM T WHERE ID IN (1";
    for (int k = 1; k < n; ++k) sql += ", " + std::to_string(k + 1);
    sql += ")";
    ASSERT_EQ(Outcome(*shaped_, sql), Outcome(*plain_, sql));
  }
  EXPECT_EQ(shaped_->Shapes().Count(), ShapedStatements::kDefaultCapacity);
  EXPECT_EQ(Outcome(*shaped_, "SELECT ID FROM T WHERE ID = 4"), Outcome(*plain_, "SELECT ID FROM T WHERE ID = 4"));
}

}  // namespace
}  // namespace kq::host
