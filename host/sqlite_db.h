// IDBMechanism over SQLite: one connection to a file or ":memory:".
//
// Statements of queries and commands answer false with SQLite's own error
// text when they fail; nothing throws. Transactions nest: the outermost begin
// is BEGIN IMMEDIATE (the write lock at once, so a read, change and save stay
// one); a begin inside an open transaction opens a savepoint, and its commit
// or rollback releases or rolls back just that savepoint. A commit that fails
// rolls its level back. A lock held by another connection is waited for up to
// the busy timeout; then the step fails with "database is locked".
#pragma once

#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "host/db_binding.h"
#include "host/shaped_statements.h"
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

class SqliteDB : public RefCounted<IDBMechanism>, public IDBErrorText {
 public:
  static constexpr int kDefaultBusyTimeoutMs = 5000;

  // Opens (creating) the database; null with the reason in *error on failure.
  // busyTimeoutMs: how long a step waits for a lock held by another connection.
  [[nodiscard]] static Ref<SqliteDB> Open(const std::string& path, std::string* error,
                                          int busyTimeoutMs = kDefaultBusyTimeoutMs);

  HResult QueryInterface(const Guid& iid, void** out) override;
  int32_t AddRef() override { return RefCounted::AddRef(); }
  int32_t Release() override { return RefCounted::Release(); }

  Ref<IDBQuery> NewQuery() override;
  Ref<IDBCommand> NewCommand(bool flag) override;
  [[nodiscard]] bool BeginTrans() override;
  // False: the level was rolled back (when even that failed, it stays open
  // and InTransaction says so).
  [[nodiscard]] bool Commit() override;
  // The outermost ROLLBACK is tried a second time when the first one fails,
  // so that a transaction is not left open behind a failure.
  [[nodiscard]] bool Rollback() override;
  bool InTransaction() override;

  // SQLite's own text of the last statement or transaction step that failed
  // on this connection (empty before any; kept until the next failure): the
  // database's own cause behind a module's 1000002.
  std::string LastErrorText() override { return lastErrorText_; }

  void SetBusyTimeout(int ms);

  // Whether the texts of queries and commands without parameters run from
  // the prepared statements of their shape (host/shaped_statements.h); on
  // by default. Off, every text is compiled as it is, as SQLite reads it.
  void SetShaping(bool on) { shaping_ = on; }
  // The statement of sql's shape, bound and ready to step (hand it back to
  // ShapedStatements::Done), or null: sql runs as it is.
  sqlite3_stmt* Shaped(const std::string& sql);
  const ShapedStatements& Shapes() const { return shapes_; }

  // Test switch: the k-th statement from now (k >= 1) of a query, a command
  // or transaction control (BEGIN, COMMIT, ROLLBACK, SAVEPOINT, RELEASE)
  // fails with kInjectedFailureText instead of running; 0 switches it off.
  // The host's own statements (Exec, Select) are not counted.
  void FailStatementAt(int k) { failCountdown_ = k > 0 ? k : 0; }
  // Whether the switch is set and has not fired yet.
  bool FailurePending() const { return failCountdown_ > 0; }
  static constexpr const char* kInjectedFailureText = "statement failed on purpose (test switch)";

  // Runs every statement of sql with the bindings; the rows of the last
  // statement that returns columns go to *out. counted: a statement of a
  // query or command (subject to the test switch).
  [[nodiscard]] bool Run(const std::string& sql, const std::vector<DBBinding>& bindings, DBResult* out,
                         std::string& error, bool counted);

  // The host's own statements (positional "?" arguments).
  [[nodiscard]] bool Exec(const std::string& sql, const std::vector<DBValue>& args = {},
                          std::string* error = nullptr);
  [[nodiscard]] bool Select(const std::string& sql, const std::vector<DBValue>& args, DBResult& out,
                            std::string* error = nullptr);
  // One host statement without rows that runs often: compiled once, kept in
  // the statement cache, then only bound and stepped.
  [[nodiscard]] bool ExecCached(const std::string& sql, const std::vector<DBValue>& args,
                                std::string* error = nullptr);

  // The connection's use: held by the thread that prepares, binds, steps,
  // resets or finalizes a statement, reads a statement's values, or runs
  // anything else on the connection, for as long as that takes. A forward
  // query's reader thread (host/read_ahead.h) takes it for each step, so
  // that it and the host's thread never use the connection at once. Taken
  // again freely by the thread that holds it; SqliteDB's own calls and the
  // queries' take it themselves. Never wait for a query's reader (release a
  // query, open one again, or move on a query that reads ahead) while
  // holding it.
  [[nodiscard]] std::unique_lock<std::recursive_mutex> Use() { return std::unique_lock(use_); }

  // Whether forward queries read ahead on a thread of their own (on by
  // default); off, each row is stepped when the query moves to it.
  void SetReadAhead(bool on) { readAhead_ = on; }
  bool ReadsAhead() const { return readAhead_; }

  // A failure of a statement stepped outside Run (a query of its own).
  void NoteError(const std::string& text) { lastErrorText_ = text; }

  const std::string& path() const { return path_; }
  // The connection (use it holding Use), for the host's own prepared statements; for a query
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

  [[nodiscard]] bool RunStatements(const std::string& sql, const std::vector<DBBinding>& bindings, DBResult* out,
                                   std::string& error, bool counted);
  // Transaction control: counted by the test switch, run from the statement
  // cache.
  [[nodiscard]] bool Control(const std::string& sql);
  // Steps a statement of the cache to its end and resets it; false with
  // SQLite's text (also for a null statement, whose text error holds).
  [[nodiscard]] bool StepCached(sqlite3_stmt* stmt, std::string& error);
  // Steps a statement to its end, its rows into *out.
  [[nodiscard]] bool StepInto(sqlite3_stmt* stmt, DBResult* out, std::string& error);
  // Brings the depth back to 0 when SQLite ended the transaction itself
  // (it rolls back on some errors, such as a full disk).
  void SyncDepth();

  sqlite3* db_;
  std::string path_;
  int depth_ = 0;
  int failCountdown_ = 0;
  std::string lastErrorText_;
  bool shaping_ = true;
  bool readAhead_ = true;
  std::recursive_mutex use_;
  StatementCache statements_{db_};  // finalized after the connection's close_v2
  ShapedStatements shapes_{db_};    // the same
};

}  // namespace kq::host
