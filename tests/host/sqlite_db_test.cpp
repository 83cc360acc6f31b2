// The database service over real SQLite files.
#include "host/sqlite_db.h"

#include <gtest/gtest.h>

#include "file_size_limit.h"
#include "temp_dir.h"

namespace kq::host {
namespace {

class SqliteDBTest : public ::testing::Test {
 protected:
  void SetUp() override {
    db_ = Open();
    ASSERT_TRUE(db_);
    ASSERT_TRUE(Exec("CREATE TABLE T (ID INTEGER PRIMARY KEY, CODE TEXT, AMOUNT REAL, NOTE TEXT)"));
  }

  Ref<SqliteDB> Open() {
    std::string error;
    Ref<SqliteDB> db = SqliteDB::Open(dir_ / "test.db", &error);
    EXPECT_TRUE(db) << error;
    return db;
  }

  bool Exec(const std::string& sql) { return db_->NewCommand(false)->ExecuteSQL(sql); }

  // The CODE column of every row, in ID order, read through a fresh connection
  // (what is committed to the file).
  std::string CommittedCodes() {
    Ref<SqliteDB> other = Open();
    Ref<IDBQuery> q = other->NewQuery();
    EXPECT_TRUE(q->OpenSQL("SELECT CODE FROM T ORDER BY ID")) << q->LastErrorText();
    std::string codes;
    for (; !q->Eof(); q->Next()) codes += q->Fields()->FieldByIndex(0)->AsString() + ";";
    return codes;
  }

  test::TempDir dir_;
  Ref<SqliteDB> db_;
};

TEST_F(SqliteDBTest, QueryReadsRowsFieldsAndDefinitions) {
  ASSERT_TRUE(Exec("INSERT INTO T VALUES (1, '0101', 1234.5, NULL); INSERT INTO T VALUES (2, '0103', 7, 'x')"));
  Ref<IDBQuery> q = db_->NewQuery();
  q->SetSQL("SELECT ID, CODE, AMOUNT, NOTE FROM T ORDER BY ID");
  ASSERT_TRUE(q->Open());
  EXPECT_FALSE(q->IsEmpty());
  EXPECT_EQ(q->RecordCount(), 2);
  EXPECT_EQ(q->FieldCount(), 4);
  Ref<IDBFieldDefs> defs = q->FieldDefs();
  ASSERT_EQ(defs->Count(), 4);
  EXPECT_EQ(defs->Item(1)->Name(), "CODE");
  EXPECT_FALSE(defs->Item(4));

  Ref<IDBFields> row = q->Fields();
  EXPECT_EQ(row->FieldByName("code")->AsString(), "0101");  // text as written, any letter case
  EXPECT_EQ(row->FieldByName("Amount")->AsCurrency().raw, 12345000);
  EXPECT_TRUE(row->FieldByName("NOTE")->IsNull());
  EXPECT_EQ(row->FieldByName("NOTE")->AsString(), "");
  EXPECT_FALSE(row->FieldByName("NOSUCH"));
  q->Next();
  EXPECT_FALSE(q->Eof());
  EXPECT_EQ(q->Fields()->FieldByIndex(0)->AsInteger(), 2);
  EXPECT_EQ(q->Fields()->FieldByName("AMOUNT")->AsCurrency().raw, 70000);
  q->Next();
  EXPECT_TRUE(q->Eof());
  q->Next();  // past the end stays there
  EXPECT_TRUE(q->Eof());
  EXPECT_TRUE(q->Fields()->FieldByName("CODE")->IsNull());

  ASSERT_TRUE(q->OpenSQL("SELECT * FROM T WHERE ID = 99"));
  EXPECT_TRUE(q->IsEmpty());
  EXPECT_TRUE(q->Eof());
  EXPECT_EQ(q->FieldCount(), 4);
}

TEST_F(SqliteDBTest, AmountsConvertExactlyFromTheStoredValue) {
  struct Case {
    const char* value;  // an SQL expression stored in AMOUNT or NOTE
    const char* column;
    int64_t raw;
  };
  const Case cases[] = {
      {"1234.5", "AMOUNT", 12345000},
      {"0.1 + 0.2", "AMOUNT", 3000},         // 0.30000000000000004 as a double
      {"1.15 * 3", "AMOUNT", 34500},         // 3.4499999999999997
      {"-2.675", "AMOUNT", -26750},
      {"12", "AMOUNT", 120000},
      {"1e-05", "AMOUNT", 0},
      {"123456789.1234", "AMOUNT", 1234567891234},
      {"'12.34565'", "NOTE", 123456},        // digits beyond the fourth: half to even
      {"'12.34575'", "NOTE", 123458},
      {"'-0.00005'", "NOTE", 0},
      {"'0.000051'", "NOTE", 1},
      {"' 1.5e2 '", "NOTE", 1500000},
      {"'abc'", "NOTE", 0},
  };
  int id = 100;
  for (const Case& c : cases) {
    ++id;
    ASSERT_TRUE(Exec("INSERT INTO T (ID, " + std::string(c.column) + ") VALUES (" + std::to_string(id) + ", " +
                     c.value + ")"));
    Ref<IDBQuery> q = db_->NewQuery();
    ASSERT_TRUE(q->OpenSQL("SELECT " + std::string(c.column) + " FROM T WHERE ID = " + std::to_string(id)));
    EXPECT_EQ(q->Fields()->FieldByIndex(0)->AsCurrency().raw, c.raw) << c.value;
  }
}

TEST_F(SqliteDBTest, FailedStatementsAnswerFalseWithSqliteText) {
  Ref<IDBQuery> q = db_->NewQuery();
  EXPECT_FALSE(q->OpenSQL("SELECT * FROM NOSUCH"));
  EXPECT_EQ(q->LastErrorText(), "no such table: NOSUCH");
  EXPECT_EQ(q->RecordCount(), 0);
  EXPECT_TRUE(q->Eof());

  Ref<IDBCommand> c = db_->NewCommand(false);
  EXPECT_FALSE(c->ExecuteSQL("INSERT INTO T (ID) VALUES ('not a number')"));
  EXPECT_NE(c->LastErrorText(), "");
  EXPECT_TRUE(c->ExecuteSQL("INSERT INTO T (ID, CODE) VALUES (1, 'a')"));
  EXPECT_EQ(c->LastErrorText(), "");
  EXPECT_FALSE(c->ExecuteSQL("INSERT INTO T (ID, CODE) VALUES (1, 'b')"));
  EXPECT_NE(c->LastErrorText().find("UNIQUE constraint failed"), std::string::npos) << c->LastErrorText();
  EXPECT_FALSE(c->ExecuteSQL(""));
}

TEST_F(SqliteDBTest, ACachedStatementRunsAgainWithOtherValuesAndReportsItsFailures) {
  const std::string insert = "INSERT INTO T (ID, CODE) VALUES (?, ?)";
  std::string error;
  ASSERT_TRUE(db_->ExecCached(insert, {int64_t{1}, "a"}, &error)) << error;
  ASSERT_TRUE(db_->ExecCached(insert, {int64_t{2}, "b"}, &error)) << error;
  // A failure leaves the statement reusable and the transaction as it was.
  ASSERT_TRUE(db_->BeginTrans());
  EXPECT_FALSE(db_->ExecCached(insert, {int64_t{1}, "c"}, &error));
  EXPECT_NE(error.find("UNIQUE constraint failed"), std::string::npos) << error;
  ASSERT_TRUE(db_->ExecCached(insert, {int64_t{3}, "d"}, &error)) << error;
  EXPECT_TRUE(db_->InTransaction());
  ASSERT_TRUE(db_->Commit());
  EXPECT_EQ(CommittedCodes(), "a;b;d;");
  EXPECT_FALSE(db_->ExecCached("INSERT INTO NOSUCH VALUES (?)", {int64_t{1}}, &error));
  EXPECT_EQ(error, "no such table: NOSUCH");
}

TEST_F(SqliteDBTest, CommandBindsNamedParametersAndResets) {
  Ref<IDBCommand> c = db_->NewCommand(true);
  c->SetSQL("INSERT INTO T (ID, CODE, NOTE) VALUES (:ID, :CODE, :NOTE)");
  c->Params()->ParamByName(":ID", DBParamType::Integer)->SetValue(int64_t{5});
  c->Params()->ParamByName(":CODE", DBParamType::Text)->SetValue(std::string("it's 'quoted'"));
  c->Params()->ParamByName("NOTE", DBParamType::Text)->SetValue(std::string(100000, 'x'));
  ASSERT_TRUE(c->Execute()) << c->LastErrorText();
  c->Reset();
  c->SetSQL("UPDATE T SET AMOUNT = :AMOUNT WHERE ID = 5");
  c->Params()->ParamByName(":AMOUNT", DBParamType::Float)->SetValue(12.5);
  ASSERT_TRUE(c->Execute()) << c->LastErrorText();

  Ref<IDBQuery> q = db_->NewQuery();
  ASSERT_TRUE(q->OpenSQL("SELECT CODE, AMOUNT, length(NOTE) AS N FROM T WHERE ID = 5"));
  EXPECT_EQ(q->Fields()->FieldByName("CODE")->AsString(), "it's 'quoted'");
  EXPECT_EQ(q->Fields()->FieldByName("AMOUNT")->AsCurrency().raw, 125000);
  EXPECT_EQ(q->Fields()->FieldByName("N")->AsInteger(), 100000);
}

TEST_F(SqliteDBTest, FailureInsideSavepointLeavesOuterTransactionIntact) {
  ASSERT_TRUE(Exec("INSERT INTO T (ID, CODE) VALUES (1, 'kept')"));  // committed before
  ASSERT_TRUE(db_->BeginTrans());
  ASSERT_TRUE(Exec("INSERT INTO T (ID, CODE) VALUES (2, 'outer')"));
  ASSERT_TRUE(db_->BeginTrans());  // a savepoint
  EXPECT_EQ(db_->TransactionDepth(), 2);
  ASSERT_TRUE(Exec("INSERT INTO T (ID, CODE) VALUES (3, 'inner')"));
  EXPECT_FALSE(Exec("INSERT INTO T (ID, CODE) VALUES (2, 'duplicate')"));
  ASSERT_TRUE(db_->Rollback());  // just the savepoint
  EXPECT_TRUE(db_->InTransaction());
  ASSERT_TRUE(db_->BeginTrans());
  ASSERT_TRUE(Exec("INSERT INTO T (ID, CODE) VALUES (4, 'released')"));
  ASSERT_TRUE(db_->Commit());  // releases the savepoint into the outer one
  EXPECT_EQ(CommittedCodes(), "kept;");  // nothing of the open transaction is visible yet
  ASSERT_TRUE(db_->Commit());
  EXPECT_FALSE(db_->InTransaction());
  EXPECT_FALSE(db_->Commit());  // nothing open
  EXPECT_EQ(CommittedCodes(), "kept;outer;released;");
}

TEST_F(SqliteDBTest, OuterRollbackUndoesReleasedSavepoints) {
  ASSERT_TRUE(db_->BeginTrans());
  ASSERT_TRUE(Exec("INSERT INTO T (ID, CODE) VALUES (1, 'a')"));
  ASSERT_TRUE(db_->BeginTrans());
  ASSERT_TRUE(Exec("INSERT INTO T (ID, CODE) VALUES (2, 'b')"));
  ASSERT_TRUE(db_->Commit());
  ASSERT_TRUE(db_->Rollback());
  EXPECT_FALSE(db_->InTransaction());
  EXPECT_EQ(CommittedCodes(), "");
}

// Transaction steps are compiled once and run again from the connection's
// statement cache: after a savepoint rolled back over a failed statement,
// after a step failed by the switch and after a batch rolled back whole, the
// same steps still do what they say, and a table can still be dropped.
TEST_F(SqliteDBTest, CachedTransactionStepsRunAgainAfterFailures) {
  for (int batch = 0; batch < 3; ++batch) {
    SCOPED_TRACE(batch);
    ASSERT_TRUE(db_->BeginTrans());
    for (int i = 1; i <= 3; ++i) {
      const std::string id = std::to_string(batch * 10 + i);
      ASSERT_TRUE(db_->BeginTrans());
      ASSERT_TRUE(Exec("INSERT INTO T (ID, CODE) VALUES (" + id + ", '" + id + "')"));
      if (i == 2) {  // this one fails and leaves nothing
        EXPECT_FALSE(Exec("INSERT INTO T (ID, CODE) VALUES (" + id + ", 'again')"));
        ASSERT_TRUE(db_->Rollback());
        continue;
      }
      if (batch == 1 && i == 3) {  // its release fails: it is rolled back instead
        db_->FailStatementAt(1);
        EXPECT_FALSE(db_->Commit());
        EXPECT_EQ(db_->LastErrorText(), SqliteDB::kInjectedFailureText);
        continue;
      }
      ASSERT_TRUE(db_->Commit());
    }
    EXPECT_EQ(db_->TransactionDepth(), 1);
    if (batch == 2) ASSERT_TRUE(db_->Rollback());  // the whole batch goes
    else ASSERT_TRUE(db_->Commit());
    EXPECT_FALSE(db_->InTransaction());
  }
  EXPECT_EQ(CommittedCodes(), "1;3;11;");
  ASSERT_TRUE(db_->BeginTrans());
  ASSERT_TRUE(Exec("DROP TABLE T"));
  ASSERT_TRUE(db_->Commit());
  EXPECT_FALSE(db_->NewQuery()->OpenSQL("SELECT * FROM T"));
}

// Statements whose journal runs to megabytes, in a transaction and in a
// savepoint: rewriting every row of a large table and dropping a large
// temporary table (what an import of a year's returns does at its end) are
// stored like small ones.
TEST_F(SqliteDBTest, StatementsWithLargeJournalsSucceed) {
  ASSERT_TRUE(Exec("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 20000) "
                   "INSERT INTO T (ID, CODE, NOTE) SELECT i, 'c' || i, printf('%.100c', 'x') FROM n"));
  ASSERT_TRUE(db_->BeginTrans());
  ASSERT_TRUE(db_->BeginTrans());  // a savepoint
  ASSERT_TRUE(Exec("UPDATE T SET NOTE = printf('%.120c', 'y'), AMOUNT = ID")) << db_->LastErrorText();
  ASSERT_TRUE(db_->Commit());
  ASSERT_TRUE(Exec("CREATE TEMP TABLE K (KEY TEXT PRIMARY KEY, LINE INTEGER) WITHOUT ROWID"));
  ASSERT_TRUE(Exec("INSERT INTO K SELECT CODE || NOTE, ID FROM T")) << db_->LastErrorText();
  ASSERT_TRUE(Exec("DROP TABLE temp.K")) << db_->LastErrorText();
  ASSERT_TRUE(Exec("DELETE FROM T WHERE ID % 2 = 0")) << db_->LastErrorText();
  ASSERT_TRUE(db_->Commit());
  Ref<IDBQuery> q = Open()->NewQuery();
  ASSERT_TRUE(q->OpenSQL("SELECT COUNT(*), CAST(SUM(AMOUNT) AS INTEGER), MIN(LENGTH(NOTE)) FROM T"));
  EXPECT_EQ(q->Fields()->FieldByIndex(0)->AsString(), "10000");
  EXPECT_EQ(q->Fields()->FieldByIndex(1)->AsString(), "100000000");
  EXPECT_EQ(q->Fields()->FieldByIndex(2)->AsString(), "120");
}

TEST_F(SqliteDBTest, TheKthStatementFailsAndNothingElseIsLost) {
  ASSERT_TRUE(Exec("INSERT INTO T (ID, CODE) VALUES (1, 'before')"));
  db_->FailStatementAt(4);
  ASSERT_TRUE(db_->BeginTrans());  // the first statement
  Ref<IDBCommand> c = db_->NewCommand(false);
  EXPECT_TRUE(c->ExecuteSQL("INSERT INTO T (ID, CODE) VALUES (2, 'first')"));
  Ref<IDBQuery> q = db_->NewQuery();
  EXPECT_TRUE(q->OpenSQL("SELECT COUNT(*) FROM T"));
  EXPECT_FALSE(c->ExecuteSQL("INSERT INTO T (ID, CODE) VALUES (3, 'third')"));
  EXPECT_EQ(c->LastErrorText(), SqliteDB::kInjectedFailureText);
  EXPECT_TRUE(c->ExecuteSQL("INSERT INTO T (ID, CODE) VALUES (4, 'fourth')"));
  ASSERT_TRUE(db_->Commit());
  EXPECT_EQ(CommittedCodes(), "before;first;fourth;");
}

TEST_F(SqliteDBTest, QueriesCountForTheSwitchToo) {
  db_->FailStatementAt(1);
  Ref<IDBQuery> q = db_->NewQuery();
  EXPECT_FALSE(q->OpenSQL("SELECT 1"));
  EXPECT_EQ(q->LastErrorText(), SqliteDB::kInjectedFailureText);
  EXPECT_TRUE(q->OpenSQL("SELECT 1"));
  db_->FailStatementAt(2);
  db_->FailStatementAt(0);  // off again
  EXPECT_TRUE(q->OpenSQL("SELECT 1"));
  EXPECT_TRUE(q->OpenSQL("SELECT 1"));
}

// Each transaction step can be failed by the switch; whichever fails, nothing
// of the failed level stays open or reaches the file, and the rest does.
TEST_F(SqliteDBTest, AFailedTransactionStepLeavesNothingOpen) {
  struct Case {
    int k;               // the statement that fails, counted from the outer BEGIN
    bool began, innerCommitted, committed;
    const char* stored;  // what the file holds afterwards
  } cases[] = {
      {1, false, false, false, ""},            // BEGIN IMMEDIATE
      {3, true, false, true, "outer;"},        // SAVEPOINT: the inner level never opens
      {5, true, false, true, "outer;"},        // RELEASE: the savepoint is rolled back
      {6, true, true, false, ""},              // COMMIT: the transaction is rolled back
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.k);
    ASSERT_TRUE(Exec("DELETE FROM T"));
    db_->FailStatementAt(c.k);
    const bool began = db_->BeginTrans();  // 1
    EXPECT_EQ(began, c.began);
    if (began) {
      EXPECT_TRUE(Exec("INSERT INTO T (ID, CODE) VALUES (1, 'outer')"));  // 2
      if (db_->BeginTrans()) {                                            // 3
        EXPECT_TRUE(Exec("INSERT INTO T (ID, CODE) VALUES (2, 'inner')"));  // 4
        EXPECT_EQ(db_->Commit(), c.innerCommitted);                          // 5
      }
      EXPECT_EQ(db_->TransactionDepth(), 1);
      EXPECT_EQ(db_->Commit(), c.committed);  // 6
    }
    EXPECT_FALSE(db_->InTransaction());
    EXPECT_EQ(db_->LastErrorText(), SqliteDB::kInjectedFailureText);
    db_->FailStatementAt(0);
    EXPECT_EQ(CommittedCodes(), c.stored);
  }
}

TEST_F(SqliteDBTest, AFailedOuterRollbackIsTriedOnceMore) {
  ASSERT_TRUE(db_->BeginTrans());
  ASSERT_TRUE(Exec("INSERT INTO T (ID, CODE) VALUES (1, 'dropped')"));
  db_->FailStatementAt(1);
  EXPECT_TRUE(db_->Rollback());
  EXPECT_FALSE(db_->InTransaction());
  EXPECT_EQ(CommittedCodes(), "");
  // A savepoint is never released with its changes when its rollback fails.
  ASSERT_TRUE(db_->BeginTrans());
  ASSERT_TRUE(db_->BeginTrans());
  ASSERT_TRUE(Exec("INSERT INTO T (ID, CODE) VALUES (2, 'inner')"));
  db_->FailStatementAt(1);
  EXPECT_FALSE(db_->Rollback());
  EXPECT_EQ(db_->TransactionDepth(), 2);
  ASSERT_TRUE(db_->Rollback());
  ASSERT_TRUE(db_->Rollback());
  EXPECT_EQ(CommittedCodes(), "");
}

// Another connection's write lock is waited for up to the busy timeout;
// readers do not block a writer (the file is a write-ahead log).
TEST_F(SqliteDBTest, AWriteLockOfAnotherConnectionFailsTheBeginWithTheDatabasesText) {
  db_->SetBusyTimeout(50);
  Ref<SqliteDB> other = Open();
  ASSERT_TRUE(other->Exec("BEGIN"));
  DBResult rows;
  ASSERT_TRUE(other->Select("SELECT COUNT(*) FROM T", {}, rows));
  ASSERT_TRUE(db_->BeginTrans());
  ASSERT_TRUE(Exec("INSERT INTO T (ID, CODE) VALUES (1, 'beside a reader')"));
  ASSERT_TRUE(db_->Commit());
  ASSERT_TRUE(other->Exec("COMMIT"));

  ASSERT_TRUE(other->BeginTrans());
  EXPECT_FALSE(db_->BeginTrans());
  EXPECT_EQ(db_->LastErrorText(), "database is locked");
  EXPECT_FALSE(db_->InTransaction());
  ASSERT_TRUE(other->Rollback());
  ASSERT_TRUE(db_->BeginTrans());
  ASSERT_TRUE(Exec("INSERT INTO T (ID, CODE) VALUES (2, 'after')"));
  ASSERT_TRUE(db_->Commit());
  EXPECT_EQ(CommittedCodes(), "beside a reader;after;");
  // The module reads the same text through the database object.
  Ref<IDBErrorText> text = QueryRef<IDBErrorText>(static_cast<IDBMechanism*>(db_.get()));
  ASSERT_TRUE(text);
  EXPECT_EQ(text->LastErrorText(), "database is locked");
}

// A commit that cannot be written (the file may not grow) fails, rolls back
// and leaves nothing open; the next one goes through.
TEST_F(SqliteDBTest, ACommitThatCannotBeWrittenRollsBack) {
  ASSERT_TRUE(Exec("INSERT INTO T (ID, CODE) VALUES (1, 'kept')"));
  ASSERT_TRUE(db_->BeginTrans());
  ASSERT_TRUE(Exec("INSERT INTO T (ID, CODE, NOTE) VALUES (2, 'refused', zeroblob(100000))"));
  {
    test::FileSizeLimit limit(1024);
    EXPECT_FALSE(db_->Commit());
  }
  EXPECT_EQ(db_->LastErrorText(), "disk I/O error");  // the log file could not grow
  EXPECT_FALSE(db_->InTransaction());
  EXPECT_EQ(CommittedCodes(), "kept;");
  ASSERT_TRUE(db_->BeginTrans());
  ASSERT_TRUE(Exec("INSERT INTO T (ID, CODE) VALUES (3, 'stored')"));
  ASSERT_TRUE(db_->Commit());
  EXPECT_EQ(CommittedCodes(), "kept;stored;");
}

// The durability rests on the write-ahead log synced at checkpoints: an
// opened file database has both, a memory database its own journal.
TEST_F(SqliteDBTest, AFileDatabaseIsInWriteAheadLogModeWithNormalSync) {
  const auto answer = [&](SqliteDB* db, const char* pragma) {
    Ref<IDBQuery> q = db->NewQuery();
    EXPECT_TRUE(q->OpenSQL(pragma)) << q->LastErrorText();
    return q->Fields()->FieldByIndex(0)->AsString();
  };
  EXPECT_EQ(answer(db_.get(), "PRAGMA journal_mode"), "wal");
  EXPECT_EQ(answer(db_.get(), "PRAGMA synchronous"), "1");
  std::string error;
  Ref<SqliteDB> memory = SqliteDB::Open(":memory:", &error);
  ASSERT_TRUE(memory) << error;
  EXPECT_EQ(answer(memory.get(), "PRAGMA journal_mode"), "memory");
}

TEST(SqliteDBOpen, ReportsAFileThatCannotBeOpened) {
  std::string error;
  EXPECT_FALSE(SqliteDB::Open("/nonexistent-folder/sub/kq.db", &error));
  EXPECT_NE(error, "");
}

}  // namespace
}  // namespace kq::host
