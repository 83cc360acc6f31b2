/*
 * Wraps one SQLite connection, its prepared statements and its transactions, and turns SQLite's
 * failures into BureauDbError. A Statement works on the connection's handle, so it must end before
 * its BureauDb does. The order of use is bind, Step and read the columns while rows come, then
 * Reset before binding anew; Run does the stepping and the reset at once. A Transaction covers
 * whatever runs on the connection until it ends.
 */
#include "bureau/bureau_db.h"

#include <ctime>

namespace kq::bureau {

BureauDb::BureauDb(const std::string& path, const std::string& schemaSql) {
  if (sqlite3_open_v2(path.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) != SQLITE_OK) {
    std::string why = db_ ? sqlite3_errmsg(db_) : "out of memory";
    sqlite3_close(db_);
    db_ = nullptr;
    throw BureauDbError("cannot open the bureau database " + path + ": " + why);
  }
  // A declaration is stored in one transaction that may last seconds: the
  // log journal lets the lists be read meanwhile, and a write waits for it.
  sqlite3_busy_timeout(db_, 60000);
  Exec("PRAGMA journal_mode = WAL");
  // SQLite keeps this setting per connection, so each open has to make it.
  Exec("PRAGMA foreign_keys = ON");
  // Runs at each open, also on a file that already has the tables, so the schema text must bear
  // being repeated.
  Exec(schemaSql.c_str());
}

BureauDb::~BureauDb() { sqlite3_close(db_); }

void BureauDb::Fail(const std::string& what) { throw BureauDbError(what + ": " + sqlite3_errmsg(db_)); }

void BureauDb::Exec(const char* sql) {
  char* error = nullptr;
  if (sqlite3_exec(db_, sql, nullptr, nullptr, &error) != SQLITE_OK) {
    std::string why = error ? error : "unknown error";
    sqlite3_free(error);
    throw BureauDbError(why);
  }
}

Statement::Statement(BureauDb& db, const char* sql) : db_(db.handle()) {
  if (sqlite3_prepare_v2(db_, sql, -1, &stmt_, nullptr) != SQLITE_OK) db.Fail(std::string("cannot prepare ") + sql);
}

Statement::~Statement() { sqlite3_finalize(stmt_); }

Statement& Statement::Bind(int pos, const std::string& text) {
  if (sqlite3_bind_text(stmt_, pos, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT) != SQLITE_OK)
    throw BureauDbError(sqlite3_errmsg(db_));
  return *this;
}

Statement& Statement::BindInPlace(int pos, std::string_view text) {
  if (sqlite3_bind_text(stmt_, pos, text.data(), static_cast<int>(text.size()), SQLITE_STATIC) != SQLITE_OK)
    throw BureauDbError(sqlite3_errmsg(db_));
  return *this;
}

Statement& Statement::Bind(int pos, int64_t value) {
  if (sqlite3_bind_int64(stmt_, pos, value) != SQLITE_OK) throw BureauDbError(sqlite3_errmsg(db_));
  return *this;
}

bool Statement::Step() {
  int rc = sqlite3_step(stmt_);
  if (rc == SQLITE_ROW) return true;
  if (rc == SQLITE_DONE) return false;
  throw BureauDbError(sqlite3_errmsg(db_));
}

void Statement::Run() {
  while (Step()) {
  }
  Reset();
}

void Statement::Reset() {
  sqlite3_reset(stmt_);
  // A reset alone keeps the old values; after the clearing, a position not bound again is NULL.
  sqlite3_clear_bindings(stmt_);
}

std::string Statement::Text(int column) {
  const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt_, column));
  // A NULL column reads as an empty string.
  return text ? std::string(text, static_cast<size_t>(sqlite3_column_bytes(stmt_, column))) : std::string();
}

int64_t Statement::Int(int column) { return sqlite3_column_int64(stmt_, column); }

std::string UtcNowText() {
  std::time_t now = std::time(nullptr);
  std::tm tm{};
  gmtime_r(&now, &tm);
  char text[32];
  std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &tm);
  return text;
}

// Takes the write lock now rather than at the first write, so nothing read inside can be changed
// by another connection before the commit.
Transaction::Transaction(BureauDb& db) : db_(db) { db_.Exec("BEGIN IMMEDIATE"); }

Transaction::~Transaction() {
  if (!done_) {
    try {
      db_.Exec("ROLLBACK");
    } catch (const BureauDbError&) {
      // Nothing more can be done; the connection rolls back when it closes.
    }
  }
}

void Transaction::Commit() {
  db_.Exec("COMMIT");
  // Set only once COMMIT has succeeded: if it throws, the destructor still rolls back.
  done_ = true;
}

}  // namespace kq::bureau
