// A forward query read ahead on a thread of its own gives what the query
// stepped row by row gives: the same cells of the same types across the
// batches, the same end after a failure, and the connection stays usable
// for other statements while the thread reads.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include "host/read_ahead.h"
#include "host/sqlite_db.h"
#include "host/sqlite_query.h"
#include "temp_dir.h"

namespace kq::test {
namespace {

using host::ReadAhead;
using host::SqliteDB;
using host::SqliteQuery;

constexpr size_t kAfter = SqliteQuery::kReadAheadAfter;
constexpr size_t kBatch = ReadAhead::kBatchRows;

// Raises on the row whose first argument is the second: a failure in the
// middle of the rows.
void FailAt(sqlite3_context* context, int, sqlite3_value** args) {
  if (sqlite3_value_int64(args[0]) == sqlite3_value_int64(args[1])) {
    sqlite3_result_error(context, "row refused on purpose", -1);
    return;
  }
  sqlite3_result_value(context, args[0]);
}

class ReadAheadTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string error;
    db_ = SqliteDB::Open(dir_ / "kq.db", &error);
    ASSERT_TRUE(db_) << error;
    ASSERT_TRUE(db_->Exec("CREATE TABLE T (I INTEGER PRIMARY KEY, R REAL, S TEXT, B BLOB, M)"));
    ASSERT_TRUE(db_->Exec("CREATE TABLE W (I INTEGER)"));
    ASSERT_EQ(sqlite3_create_function(db_->Handle(), "fail_at", 2, SQLITE_UTF8, nullptr, FailAt, nullptr, nullptr),
              SQLITE_OK);
  }

  // Rows 1..n of T, each column's values of every kind in turn: amounts in
  // and out of range, empty texts and blobs, NULLs.
  void Fill(size_t n) {
    ASSERT_TRUE(db_->Exec("DELETE FROM T"));
    ASSERT_TRUE(db_->Exec(
        "WITH RECURSIVE n(i) AS (SELECT 1 WHERE ?1 > 0 UNION ALL SELECT i + 1 FROM n WHERE i < ?1) "
        "INSERT INTO T SELECT i, CASE WHEN i % 7 = 0 THEN NULL ELSE i * 1.25 - 40 END, "
        "CASE i % 5 WHEN 0 THEN '' WHEN 1 THEN '税' || i ELSE 't' || i END, "
        "CASE i % 3 WHEN 0 THEN x'00ff01' WHEN 1 THEN zeroblob(0) END, "
        "CASE i % 6 WHEN 0 THEN 9223372036854775807 WHEN 1 THEN 1e300 WHEN 2 THEN '12.5' "
        "WHEN 3 THEN -0.0 WHEN 4 THEN 3 END FROM n",
        {static_cast<int64_t>(n)}));
  }

  // Every row as the query gives it, cell by cell, through the row in place,
  // the typed cells and the fields; then how the rows ended.
  std::vector<std::string> ReadAll(const std::string& sql, bool ahead) {
    db_->SetReadAhead(ahead);
    Ref<IDBQuery> query = db_->NewQuery();
    std::vector<std::string> rows;
    if (!QueryRef<IDBForwardQuery>(query)->OpenForward(sql)) {
      rows.push_back("not opened: " + query->LastErrorText());
      return rows;
    }
    Ref<IDBRowView> view = QueryRef<IDBRowView>(query);
    Ref<IDBRowCells> cells = QueryRef<IDBRowCells>(query);
    for (; !query->Eof(); query->Next()) {
      EXPECT_EQ(query->RecordCount(), -1);
      const DBViewCell* row = view->CurrentRow();
      Ref<IDBFields> fields = query->Fields();
      std::string text;
      for (int32_t c = 0; c < query->FieldCount(); ++c) {
        const DBViewCell& cell = row[c];
        text += std::to_string(cell.kind) + "/" + std::to_string(cell.hasAmount) + "/" +
                std::to_string(cell.integer) + "/" + std::to_string(cell.amount.raw) + "/" +
                std::string(cell.text ? cell.text : "", cell.size) + "/" + std::to_string(cells->CellKind(c)) + "/" +
                cells->CellText(c) + "/" + fields->FieldByIndex(c)->AsString() + "|";
      }
      rows.push_back(text);
    }
    EXPECT_EQ(QueryRef<IDBRowView>(query)->CurrentRow(), nullptr);
    rows.push_back("end: " + std::to_string(QueryRef<IDBForwardQuery>(query)->ReadFailed()) + " " +
                   query->LastErrorText() + " noted: " + db_->LastErrorText() +
                   " in transaction: " + std::to_string(db_->InTransaction()));
    return rows;
  }

  TempDir dir_;
  Ref<SqliteDB> db_;
};

TEST_F(ReadAheadTest, GivesTheRowsSteppedOneByOneCellByCell) {
  for (size_t n : {size_t{0}, size_t{1}, kAfter, kAfter + 1, kAfter + kBatch - 1, kAfter + kBatch,
                   kAfter + kBatch + 1, kAfter + 3 * kBatch + 2}) {
    SCOPED_TRACE(n);
    Fill(n);
    const std::string sql = "SELECT I, R, S, B, M FROM T ORDER BY I";
    const std::vector<std::string> stepped = ReadAll(sql, false);
    ASSERT_EQ(stepped.size(), n + 1);
    EXPECT_EQ(ReadAll(sql, true), stepped);
  }
}

TEST_F(ReadAheadTest, AFailureEndsTheRowsWhereItHappened) {
  const size_t n = kAfter + 3 * kBatch + 2;
  Fill(n);
  for (size_t k : {size_t{1}, kAfter, kAfter + 1, kAfter + 2, kAfter + kBatch, kAfter + kBatch + 1, n}) {
    SCOPED_TRACE(k);
    for (bool inTransaction : {false, true}) {
      db_->NoteError("");
      if (inTransaction) {
        ASSERT_TRUE(db_->BeginTrans());
      }
      const std::string sql = "SELECT fail_at(I, " + std::to_string(k) + "), S FROM T ORDER BY I";
      const std::vector<std::string> stepped = ReadAll(sql, false);
      db_->NoteError("");
      const std::vector<std::string> ahead = ReadAll(sql, true);
      EXPECT_EQ(ahead, stepped);
      // The first row's failure fails the open; a later one ends the rows
      // before it and is reported after them.
      ASSERT_EQ(stepped.size(), k == 1 ? 1 : k);
      EXPECT_NE(stepped.back().find(k == 1 ? "not opened: row refused on purpose"
                                           : "end: 1 row refused on purpose noted: row refused on purpose"),
                std::string::npos)
          << stepped.back();
      EXPECT_EQ(db_->LastErrorText(), "row refused on purpose");
      if (inTransaction) {
        EXPECT_TRUE(db_->InTransaction());
        ASSERT_TRUE(db_->Commit());
      }
    }
  }
}

TEST_F(ReadAheadTest, AQueryLeftBeforeItsEndStopsItsThread) {
  const size_t n = kAfter + 5 * kBatch;
  Fill(n);
  const std::string sql = "SELECT I, S FROM T ORDER BY I";
  for (size_t round = 0; round < 40; ++round) {
    Ref<IDBQuery> query = db_->NewQuery();
    Ref<IDBForwardQuery> forward = QueryRef<IDBForwardQuery>(query);
    ASSERT_TRUE(forward->OpenForward(sql));
    const size_t read = round == 0 ? 1 : (round * 97) % n;
    for (size_t i = 0; i < read && !query->Eof(); ++i) query->Next();
    ASSERT_FALSE(query->Eof());
    EXPECT_EQ(query->Fields()->FieldByIndex(0)->AsInteger(), static_cast<int32_t>(read + 1));
    switch (round % 4) {
      case 0: break;  // released
      case 1:         // opened forward again: from the first row
        ASSERT_TRUE(forward->OpenForward(sql));
        EXPECT_EQ(query->Fields()->FieldByIndex(0)->AsInteger(), 1);
        break;
      case 2:  // opened buffered
        ASSERT_TRUE(query->OpenSQL("SELECT COUNT(*) FROM T"));
        EXPECT_EQ(query->Fields()->FieldByIndex(0)->AsInteger(), static_cast<int32_t>(n));
        break;
      case 3:  // the statement stays usable for the connection's writes
        ASSERT_TRUE(db_->Exec("DELETE FROM W"));
        break;
    }
  }
  // Nothing reads any more: the table can be dropped.
  ASSERT_TRUE(db_->Exec("DROP TABLE T"));
}

TEST_F(ReadAheadTest, TheConnectionServesOtherStatementsWhileTheThreadReads) {
  const size_t n = kAfter + 4 * kBatch + 3;
  Fill(n);
  Ref<IDBQuery> outer = db_->NewQuery();
  ASSERT_TRUE(QueryRef<IDBForwardQuery>(outer)->OpenForward("SELECT I FROM T ORDER BY I"));
  size_t seen = 0;
  int64_t written = 0;
  for (; !outer->Eof(); outer->Next()) {
    ++seen;
    ASSERT_EQ(outer->Fields()->FieldByIndex(0)->AsInteger(), static_cast<int32_t>(seen));
    if (seen % 50 != 0) continue;
    // A nested forward query, read ahead itself.
    Ref<IDBQuery> inner = db_->NewQuery();
    ASSERT_TRUE(QueryRef<IDBForwardQuery>(inner)->OpenForward("SELECT S FROM T ORDER BY I DESC"));
    size_t innerRows = 0;
    for (; !inner->Eof(); inner->Next()) ++innerRows;
    EXPECT_EQ(innerRows, n);
    EXPECT_FALSE(QueryRef<IDBForwardQuery>(inner)->ReadFailed());
    // Writes, in a transaction and by a command, and a buffered read of them.
    ASSERT_TRUE(db_->BeginTrans());
    ASSERT_TRUE(db_->Exec("INSERT INTO W VALUES (?)", {static_cast<int64_t>(seen)}));
    ASSERT_TRUE(db_->Commit());
    ASSERT_TRUE(db_->NewCommand(false)->ExecuteSQL("INSERT INTO W VALUES (0)"));
    written += 2;
    Ref<IDBQuery> count = db_->NewQuery();
    ASSERT_TRUE(count->OpenSQL("SELECT COUNT(*) FROM W"));
    EXPECT_EQ(count->Fields()->FieldByIndex(0)->AsInteger(), written);
    // A statement that fails notes its own text, not the reader's.
    EXPECT_FALSE(db_->Exec("INSERT INTO Missing VALUES (1)"));
    EXPECT_EQ(db_->LastErrorText(), "no such table: Missing");
  }
  EXPECT_EQ(seen, n);
  EXPECT_FALSE(QueryRef<IDBForwardQuery>(outer)->ReadFailed());
}

TEST_F(ReadAheadTest, RowsWrittenInTheTransactionAreRead) {
  ASSERT_TRUE(db_->BeginTrans());
  Fill(kAfter + 2 * kBatch + 1);
  Ref<IDBQuery> query = db_->NewQuery();
  ASSERT_TRUE(QueryRef<IDBForwardQuery>(query)->OpenForward("SELECT I FROM T ORDER BY I"));
  size_t rows = 0;
  for (; !query->Eof(); query->Next()) ++rows;
  EXPECT_EQ(rows, kAfter + 2 * kBatch + 1);
  ASSERT_TRUE(db_->Rollback());
  ASSERT_TRUE(QueryRef<IDBForwardQuery>(query)->OpenForward("SELECT I FROM T"));
  EXPECT_TRUE(query->Eof());
}

}  // namespace
}  // namespace kq::test
