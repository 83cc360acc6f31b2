// IDBMechanism over SQLite: one connection to a file or ":memory:".
//
// Statements of queries and commands answer false with SQLite's own error
// text when they fail; nothing throws. Transactions nest: a begin inside an
// open transaction opens a savepoint, and its commit or rollback releases or
// rolls back just that savepoint.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "host/statement_cache.h"
#include "kq/host/database.h"

struct sqlite3;

namespace kq::host {

// One result cell as SQLite holds it; text is SQLite's text form of the value
// (REAL 1234.5 reads "1234.5").
struct DBCell {
  enum class Type { Null, Integer, Real, Text, Blob };
  Type type = Type::Null;
  std::string text;
  int64_t integer = 0;
  double real = 0;
};

// The rows of a statement, buffered when it runs.
struct DBResult {
  std::vector<std::string> names;
  std::vector<std::vector<DBCell>> rows;
};

// A value for a statement parameter: by name (":NAME") or, with an empty
// name, the next positional "?".
struct DBBinding {
  std::string name;
  DBValue value;
  bool blob = false;
};

class SqliteDB : public RefCounted<IDBMechanism> {
 public:
  // Opens (creating) the database; null with the reason in *error on failure.
  static Ref<SqliteDB> Open(const std::string& path, std::string* error);

  Ref<IDBQuery> NewQuery() override;
  Ref<IDBCommand> NewCommand(bool flag) override;
  bool BeginTrans() override;
  bool Commit() override;
  bool Rollback() override;
  bool InTransaction() override;

  // Test switch: the k-th query or command statement from now (k >= 1) fails
  // with kInjectedFailureText instead of running; 0 switches it off.
  // Transaction control and the host's own statements are not counted.
  void FailStatementAt(int k) { failCountdown_ = k > 0 ? k : 0; }
  static constexpr const char* kInjectedFailureText = "statement failed on purpose (test switch)";

  // Runs every statement of sql with the bindings; the rows of the last
  // statement that returns columns go to *out. counted: a statement of a
  // query or command (subject to the test switch).
  bool Run(const std::string& sql, const std::vector<DBBinding>& bindings, DBResult* out,
           std::string& error, bool counted);

  // The host's own statements (positional "?" arguments).
  bool Exec(const std::string& sql, const std::vector<DBValue>& args = {}, std::string* error = nullptr);
  bool Select(const std::string& sql, const std::vector<DBValue>& args, DBResult& out,
              std::string* error = nullptr);

  // The text of the last statement that failed on this connection (empty
  // before any): the database's own cause behind a module's 1000002.
  std::string LastErrorText() const { return lastErrorText_; }
  // A failure of a statement stepped outside Run (a query of its own).
  void NoteError(const std::string& text) { lastErrorText_ = text; }

  const std::string& path() const { return path_; }
  // The connection, for the host's own prepared statements; for a query
  // that steps its own statements (host/sqlite_query.cpp) also the test
  // switch's count of one statement (true: it fails) and the statements
  // kept per text.
  sqlite3* Handle() const { return db_; }
  bool FailsNow() { return failCountdown_ > 0 && --failCountdown_ == 0; }
  StatementCache& Statements() { return statements_; }
  int TransactionDepth() const { return depth_; }

  // Takes over an open connection (Open makes it).
  SqliteDB(sqlite3* db, std::string path) : db_(db), path_(std::move(path)) {}

 protected:
  ~SqliteDB() override;

 private:

  bool RunStatements(const std::string& sql, const std::vector<DBBinding>& bindings, DBResult* out,
                     std::string& error, bool counted);
  bool Control(const std::string& sql);
  // Brings the depth back to 0 when SQLite ended the transaction itself
  // (it rolls back on some errors, such as a full disk).
  void SyncDepth();

  sqlite3* db_;
  std::string path_;
  int depth_ = 0;
  int failCountdown_ = 0;
  std::string lastErrorText_;
  StatementCache statements_{db_};  // finalized after the connection's close_v2
};

}  // namespace kq::host
