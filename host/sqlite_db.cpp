#include "host/sqlite_db.h"

#include <sqlite3.h>

#include "host/sqlite_bind.h"
#include "host/sqlite_command.h"
#include "host/sqlite_query.h"
#include "kq/base/file_system.h"
#include "kq/base/format.h"
#include "kq/base/text.h"

namespace kq::host {
namespace {

DBCell ReadCell(sqlite3_stmt* stmt, int col) {
  DBCell cell;
  switch (sqlite3_column_type(stmt, col)) {
    case SQLITE_INTEGER: cell.type = DBCell::Type::Integer; break;
    case SQLITE_FLOAT: cell.type = DBCell::Type::Real; break;
    case SQLITE_TEXT: cell.type = DBCell::Type::Text; break;
    case SQLITE_BLOB: cell.type = DBCell::Type::Blob; break;
    default: return cell;
  }
  // Numbers first: taking the text of a number changes only SQLite's cached
  // representation, never the value read before.
  cell.integer = sqlite3_column_int64(stmt, col);
  cell.real = sqlite3_column_double(stmt, col);
  if (cell.type == DBCell::Type::Blob) {
    const void* p = sqlite3_column_blob(stmt, col);
    cell.text.assign(static_cast<const char*>(p), static_cast<size_t>(sqlite3_column_bytes(stmt, col)));
  } else {
    const unsigned char* p = sqlite3_column_text(stmt, col);
    cell.text.assign(reinterpret_cast<const char*>(p), static_cast<size_t>(sqlite3_column_bytes(stmt, col)));
  }
  return cell;
}

// The library's settings, once per process before its first connection
// (SQLite takes them only before it initializes; a process that opened a
// connection elsewhere first keeps SQLite's defaults, which differ only in
// speed). No memory statistics are kept: nothing reads them, and keeping
// them takes a global lock on every allocation. The statement journal keeps
// SQLite's default spill size: with a larger one (256 KiB and more) the
// Debian build fails every statement whose journal outgrows it with
// "database or disk is full" (a large UPDATE in a savepoint, dropping a large
// temporary table), so large imports and deletes would fail.
void ConfigureLibrary() {
  static const bool configured = [] {
    static_cast<void>(sqlite3_config(SQLITE_CONFIG_MEMSTATUS, 0));
    return true;
  }();
  static_cast<void>(configured);
}

// ":memory:", an empty name (a temporary database) or a URI of a memory
// database: a database without a log of its own.
bool IsMemoryPath(const std::string& path) {
  return path.empty() || path == ":memory:" || path.find("mode=memory") != std::string::npos;
}

// A plain file name (not a URI, not a memory database): the file the host makes.
bool IsFilePath(const std::string& path) { return !IsMemoryPath(path) && path.rfind("file:", 0) != 0; }

// Runs a pragma; with expected, its first answer must read so. False with
// the reason otherwise (not for a file that is no database: see below).
bool PragmaAnswers(sqlite3* db, const char* pragma, const char* expected, std::string* why) {
  sqlite3_stmt* stmt = nullptr;
  int rc = sqlite3_prepare_v2(db, pragma, -1, &stmt, nullptr);
  std::string answer;
  if (rc == SQLITE_OK) {
    rc = sqlite3_step(stmt);
    if (rc == SQLITE_ROW) {
      const unsigned char* text = sqlite3_column_text(stmt, 0);
      answer = text ? reinterpret_cast<const char*>(text) : "";
      rc = SQLITE_DONE;
    }
  }
  const std::string failure = rc == SQLITE_DONE ? std::string() : sqlite3_errmsg(db);
  const bool notADatabase = rc != SQLITE_DONE && sqlite3_errcode(db) == SQLITE_NOTADB;
  sqlite3_finalize(stmt);
  // A file that is no database opens, and each statement then fails with
  // the database's own text, as the commands show it.
  if (notADatabase) return true;
  if (!failure.empty()) {
    *why = std::string(pragma) + " failed: " + failure;
    return false;
  }
  if (expected && !SameText(answer, expected)) {
    *why = std::string(pragma) + " answered \"" + answer + "\" instead of \"" + expected + "\"";
    return false;
  }
  return true;
}

std::vector<DBBinding> Positional(const std::vector<DBValue>& args) {
  std::vector<DBBinding> out;
  for (const DBValue& v : args) out.push_back({"", v, false});
  return out;
}

}  // namespace

Ref<SqliteDB> SqliteDB::Open(const std::string& path, std::string* error, int busyTimeoutMs) {
  ConfigureLibrary();
  // A new database file is made readable by its owner only, whatever the
  // umask (SQLite gives its -wal and -shm files the same permissions).
  if (IsFilePath(path) && !Files().Exists(path)) {
    const Status made = Files().WriteNewFile(path, "");
    if (!made.ok() && !Files().Exists(path)) {
      if (error) *error = made.text();
      return {};
    }
  }
  sqlite3* db = nullptr;
  // The host uses its connection on one thread: without the connection's
  // own lock, which every column of every row would take again.
  int rc = sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX,
                           nullptr);
  if (rc != SQLITE_OK) {
    if (error) *error = db ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
    sqlite3_close(db);
    return {};
  }
  sqlite3_extended_result_codes(db, 0);
  sqlite3_busy_timeout(db, busyTimeoutMs > 0 ? busyTimeoutMs : 0);
  // Write-ahead log, synced at checkpoints (docs/ARCHITECTURE.md): the
  // durability the module's saves rest on, so a database that cannot have it
  // is not opened. A memory database keeps its own journal.
  const bool inMemory = IsMemoryPath(path);
  std::string why;
  if (!PragmaAnswers(db, "PRAGMA journal_mode=WAL", inMemory ? "memory" : "wal", &why) ||
      !PragmaAnswers(db, "PRAGMA synchronous=NORMAL", nullptr, &why) ||
      !PragmaAnswers(db, "PRAGMA synchronous", "1", &why)) {
    if (error) *error = why;
    sqlite3_close(db);
    return {};
  }
  return MakeRef<SqliteDB>(db, path);
}

HResult SqliteDB::QueryInterface(const Guid& iid, void** out) {
  if (out && iid == IDBErrorText::IID) {
    *out = static_cast<IDBErrorText*>(this);
    AddRef();
    return kOk;
  }
  return RefCounted::QueryInterface(iid, out);
}

void SqliteDB::SetBusyTimeout(int ms) {
  const auto use = Use();
  sqlite3_busy_timeout(db_, ms > 0 ? ms : 0); }

SqliteDB::~SqliteDB() { sqlite3_close_v2(db_); }  // no query is left: each holds the database

Ref<IDBQuery> SqliteDB::NewQuery() { return MakeRef<SqliteQuery>(Ref<SqliteDB>(this)); }

Ref<IDBCommand> SqliteDB::NewCommand(bool) { return MakeRef<SqliteCommand>(Ref<SqliteDB>(this)); }

bool SqliteDB::Run(const std::string& sql, const std::vector<DBBinding>& bindings, DBResult* out,
                   std::string& error, bool counted) {
  const auto use = Use();
  const bool ok = RunStatements(sql, bindings, out, error, counted);
  if (!ok) lastErrorText_ = error;
  return ok;
}

// Steps stmt to its end; the rows go to *out when it returns columns.
bool SqliteDB::StepInto(sqlite3_stmt* stmt, DBResult* out, std::string& error) {
  bool firstRow = true;
  int rc;
  while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
    if (!out) continue;
    int columns = sqlite3_column_count(stmt);
    if (firstRow) {
      *out = DBResult{};
      for (int c = 0; c < columns; ++c) out->names.emplace_back(sqlite3_column_name(stmt, c));
      firstRow = false;
    }
    std::vector<DBCell> row;
    row.reserve(static_cast<size_t>(columns));
    for (int c = 0; c < columns; ++c) row.push_back(ReadCell(stmt, c));
    out->rows.push_back(std::move(row));
  }
  if (rc != SQLITE_DONE) {
    error = sqlite3_errmsg(db_);
    SyncDepth();
    return false;
  }
  // A statement with columns but no rows still names its columns.
  if (out && firstRow && sqlite3_column_count(stmt) > 0) {
    *out = DBResult{};
    for (int c = 0; c < sqlite3_column_count(stmt); ++c) out->names.emplace_back(sqlite3_column_name(stmt, c));
  }
  return true;
}

sqlite3_stmt* SqliteDB::Shaped(const std::string& sql) {
  const auto use = Use();
  return shaping_ ? shapes_.Bound(sql) : nullptr;
}

bool SqliteDB::RunStatements(const std::string& sql, const std::vector<DBBinding>& bindings, DBResult* out,
                             std::string& error, bool counted) {
  error.clear();
  if (out) *out = DBResult{};
  if (counted && failCountdown_ > 0 && --failCountdown_ == 0) {
    error = kInjectedFailureText;
    return false;
  }
  if (bindings.empty())
    if (sqlite3_stmt* shaped = Shaped(sql)) {
      const bool ok = StepInto(shaped, out, error);
      ShapedStatements::Done(shaped);
      return ok;
    }
  const char* rest = sql.c_str();
  const char* end = rest + sql.size();
  size_t positional = 0;
  bool ranAny = false;
  while (rest < end) {
    sqlite3_stmt* stmt = nullptr;
    const char* tail = nullptr;
    if (sqlite3_prepare_v2(db_, rest, static_cast<int>(end - rest), &stmt, &tail) != SQLITE_OK) {
      error = sqlite3_errmsg(db_);
      return false;
    }
    rest = tail;
    if (!stmt) continue;  // only white space or a comment was left
    ranAny = true;
    for (const DBBinding& b : bindings) {
      int index = 0;
      if (b.name.empty()) {
        index = static_cast<int>(++positional);
        if (index > sqlite3_bind_parameter_count(stmt)) continue;
      } else {
        std::string name = b.name[0] == ':' ? b.name : ":" + b.name;
        index = sqlite3_bind_parameter_index(stmt, name.c_str());
        if (index == 0) continue;  // not a parameter of this statement
      }
      if (BindValue(stmt, index, b.value, b.blob) != SQLITE_OK) {
        error = sqlite3_errmsg(db_);
        sqlite3_finalize(stmt);
        return false;
      }
    }
    const bool ok = StepInto(stmt, out, error);
    sqlite3_finalize(stmt);
    if (!ok) return false;
  }
  if (!ranAny) {
    error = "no SQL statement to run";
    return false;
  }
  return true;
}

bool SqliteDB::Exec(const std::string& sql, const std::vector<DBValue>& args, std::string* error) {
  std::string err;
  bool ok = Run(sql, Positional(args), nullptr, err, false);
  if (error) *error = err;
  return ok;
}

bool SqliteDB::Select(const std::string& sql, const std::vector<DBValue>& args, DBResult& out,
                      std::string* error) {
  std::string err;
  bool ok = Run(sql, Positional(args), &out, err, false);
  if (error) *error = err;
  return ok;
}

bool SqliteDB::StepCached(sqlite3_stmt* stmt, std::string& error) {
  bool ok = stmt != nullptr;
  if (ok) {
    int rc;
    while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
    }
    ok = rc == SQLITE_DONE;
    if (!ok) error = sqlite3_errmsg(db_);
    sqlite3_reset(stmt);  // no statement is left open
  }
  if (!ok) SyncDepth();
  return ok;
}

bool SqliteDB::ExecCached(const std::string& sql, const std::vector<DBValue>& args, std::string* error) {
  std::string err;
  const auto use = Use();
  const bool ok = StepCached(statements_.Bound(sql, args, err), err);
  if (error) *error = err;
  return ok;
}

// A handful of texts, each compiled once per connection.
bool SqliteDB::Control(const std::string& sql) {
  const auto use = Use();
  std::string error;
  bool ok = false;
  if (FailsNow()) error = kInjectedFailureText;
  else ok = StepCached(statements_.Prepare(sql, error), error);
  if (!ok) lastErrorText_ = error;
  return ok;
}

void SqliteDB::SyncDepth() {
  const auto use = Use();
  if (depth_ > 0 && sqlite3_get_autocommit(db_)) depth_ = 0;
}

bool SqliteDB::BeginTrans() {
  const auto use = Use();
  SyncDepth();
  const bool ok = depth_ == 0 ? Control("BEGIN IMMEDIATE") : Control(Format("SAVEPOINT kq_sp%d", depth_ + 1));
  if (ok) ++depth_;
  return ok;
}

bool SqliteDB::Commit() {
  const auto use = Use();
  SyncDepth();
  if (depth_ == 0) return false;
  if (depth_ == 1 ? Control("COMMIT") : Control(Format("RELEASE kq_sp%d", depth_))) {
    --depth_;
    return true;
  }
  // A COMMIT refused (a reader holds the file) leaves SQLite's transaction
  // open; what it holds must not ride along with a later commit. The cause
  // stays the commit's.
  const std::string cause = lastErrorText_;
  SyncDepth();
  // When even the rollback fails the level stays open (InTransaction tells).
  if (depth_ > 0) static_cast<void>(Rollback());
  lastErrorText_ = cause;
  return false;
}

bool SqliteDB::Rollback() {
  const auto use = Use();
  SyncDepth();
  if (depth_ == 0) return false;
  if (depth_ == 1) {
    if (!Control("ROLLBACK") && !sqlite3_get_autocommit(db_) && !Control("ROLLBACK")) return false;
    depth_ = 0;
    return true;
  }
  // Released only once rolled back: a savepoint released with its changes
  // would hand them to the outer transaction.
  if (!Control(Format("ROLLBACK TO kq_sp%d", depth_)) || !Control(Format("RELEASE kq_sp%d", depth_))) return false;
  --depth_;
  return true;
}

bool SqliteDB::InTransaction() {
  SyncDepth();
  return depth_ > 0;
}

}  // namespace kq::host
