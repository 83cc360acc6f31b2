// Every statement a year's work runs (import, generation, an edit, a delete,
// a declaration sent to the bureau), recorded as the connection ran it and
// run again on two copies of the starting database: one running texts from
// the prepared statements of their shapes, one compiling each text as it
// is. Every answer, every error and every table must be the same.
#include <sqlite3.h>

#include <gtest/gtest.h>

#include <cstring>

#include "bureau/bureau.h"
#include "host/net_service.h"
#include "kq/base/format.h"
#include "kq/base/text.h"
#include "tests/declare/declare_fixture.h"
#include "tests/host/query_outcome.h"

namespace kq::test {
namespace {

// The statements a connection runs, with their values as literals.
class Recorder {
 public:
  explicit Recorder(sqlite3* db) : db_(db) { sqlite3_trace_v2(db_, SQLITE_TRACE_STMT, &Add, &texts_); }
  ~Recorder() { sqlite3_trace_v2(db_, 0, nullptr, nullptr); }
  const std::vector<std::string>& texts() const { return texts_; }

 private:
  static int Add(unsigned, void* sink, void* stmt, void* sql) {
    if (std::strncmp(static_cast<const char*>(sql), "--", 2) == 0) return 0;  // a trigger's program
    if (char* expanded = sqlite3_expanded_sql(static_cast<sqlite3_stmt*>(stmt))) {
      static_cast<std::vector<std::string>*>(sink)->push_back(expanded);
      sqlite3_free(expanded);
    }
    return 0;
  }
  sqlite3* db_;
  std::vector<std::string> texts_;
};

class Replay : public DeclareTest {
 protected:
  Ref<host::SqliteDB> Open(const std::string& path, bool shaping) {
    std::string error;
    Ref<host::SqliteDB> db = host::SqliteDB::Open(path, &error);
    EXPECT_TRUE(db) << error;
    if (db) db->SetShaping(shaping);
    return db;
  }

  // What a text answers: a query's rows as its cells read them (through
  // the module's query), a command's outcome, or the error.
  static std::string Outcome(host::SqliteDB& db, const std::string& sql) {
    if (SameTextAt(sql, 0, "SELECT") || SameTextAt(sql, 0, "WITH")) return QueryOutcome(db, sql);
    Ref<IDBCommand> command = db.NewCommand(false);
    return command->ExecuteSQL(sql) ? "done" : "error: " + command->LastErrorText();
  }

  // Every table, every row, every cell.
  static std::string Tables(host::SqliteDB& db) {
    host::DBResult names;
    std::string error;
    EXPECT_TRUE(db.Select("SELECT name FROM sqlite_master WHERE type = 'table' ORDER BY name", {}, names, &error))
        << error;
    std::string out;
    for (const std::vector<host::DBCell>& name : names.rows) {
      host::DBResult rows;
      EXPECT_TRUE(db.Select("SELECT * FROM \"" + name[0].text + "\" ORDER BY rowid", {}, rows, &error)) << error;
      out += name[0].text + Format(" %d rows\n", static_cast<int>(rows.rows.size()));
      for (const std::vector<host::DBCell>& row : rows.rows) {
        for (const host::DBCell& cell : row) out += CellDump(cell) + "|";
        out += "\n";
      }
    }
    return out;
  }
};

TEST_F(Replay, AYearRunsTheSameFromShapesAsFromTexts) {
  bureau::BureauConfig config;
  config.dbPath = dir_ / "bureau.db";
  std::string error;
  std::unique_ptr<bureau::Bureau> bureau = bureau::Bureau::Start(config, &error);
  ASSERT_TRUE(bureau) << error;
  parts().net = MakeRef<host::NetService>(bureau->Url(), dir_ / "work", 10000);

  host::SqliteDB& db = *parts().db;
  db.SetShaping(false);  // the texts as the module wrote them
  for (const char* copy : {"shaped.db", "plain.db"})
    ASSERT_TRUE(db.Exec("VACUUM INTO ?", {dir_ / copy}, &error)) << error;
  std::vector<std::string> texts;
  {
    Recorder recorder(db.Handle());
    SettleStandardMonth();  // import and generation

    // An edit and a delete, each saved as a batch.
    Ref<IJWRYNDSBTaxSummaryItems> loaded = LoadDefault();
    ASSERT_EQ(loaded->GetCount(), 2);
    Ref<IJWRYNDSBTaxDetailItems> rows = loaded->GetSummary(0)->GetDetailItems();
    rows->GetDetail(0)->SetQTFY(Currency::FromDouble(123.45));
    ASSERT_EQ(manager().SaveSummaryItems(rows.get(), kSaveUpdate, nullptr), 0) << ErrorMessage();
    Ref<IJWRYNDSBTaxSummaryItems> gone = manager().NewSummaryItems();
    gone->Add(loaded->GetSummary(1).get());
    ASSERT_EQ(manager().SaveSummaryItems(gone.get(), kSaveDelete, nullptr), 0) << ErrorMessage();

    // The month declared and sent.
    ASSERT_EQ(declare().GenerateDeclareInfo("201403", nullptr), 0) << DeclareMessage();
    Ref<IJWRYNDSBDeclareInfos> infos = declare().NewDeclareInfos();
    infos->Add(Stored("201403", "1").get());
    ASSERT_EQ(declare().Declare(infos.get(), nullptr), 0) << DeclareMessage();
    texts = recorder.texts();
  }
  ASSERT_GT(texts.size(), 100u);

  Ref<host::SqliteDB> shaped = Open(dir_ / "shaped.db", true);
  Ref<host::SqliteDB> plain = Open(dir_ / "plain.db", false);
  ASSERT_TRUE(shaped && plain);
  size_t fromShapes = 0;
  size_t matched = 0;  // read against the pattern of a shape used just before
  for (const std::string& sql : texts) {
    const size_t before = shaped->Shapes().Matched();
    if (sqlite3_stmt* stmt = shaped->Shaped(sql)) {
      host::ShapedStatements::Done(stmt);
      ++fromShapes;
      matched += shaped->Shapes().Matched() - before;
    }
    ASSERT_EQ(Outcome(*shaped, sql), Outcome(*plain, sql)) << sql;
  }
  EXPECT_EQ(Tables(*shaped), Tables(*plain));
  // Most of the work ran from shapes, in few statements.
  EXPECT_GT(fromShapes, texts.size() / 2);
  EXPECT_LT(shaped->Shapes().Count(), fromShapes / 2) << fromShapes << " of " << texts.size();
  EXPECT_GT(matched, fromShapes / 2) << matched << " of " << fromShapes;
}

}  // namespace
}  // namespace kq::test
