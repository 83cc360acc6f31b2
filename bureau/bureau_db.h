// The bureau's own SQLite database: one connection, statements with bound
// values only. Every failure raises BureauDbError with SQLite's text.
#pragma once

#include <sqlite3.h>

#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>

namespace kq::bureau {

struct BureauDbError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

class BureauDb;

// One prepared statement; values are bound by position from 1.
class Statement {
 public:
  Statement(BureauDb& db, const char* sql);
  ~Statement();
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;

  Statement& Bind(int pos, const std::string& text);
  // The text bound where it is, not copied: it must stay unchanged until
  // the statement has run.
  Statement& BindInPlace(int pos, std::string_view text);
  Statement& Bind(int pos, int64_t value);
  // Steps once: true while a row is there.
  bool Step();
  // Runs a statement that answers no rows.
  void Run();
  // Ready to run again with new values.
  void Reset();

  std::string Text(int column);
  int64_t Int(int column);

 private:
  sqlite3* db_;
  sqlite3_stmt* stmt_ = nullptr;
};

class BureauDb {
 public:
  // Opens (creating when missing) the file and applies the bureau's schema.
  BureauDb(const std::string& path, const std::string& schemaSql);
  ~BureauDb();
  BureauDb(const BureauDb&) = delete;
  BureauDb& operator=(const BureauDb&) = delete;

  void Exec(const char* sql);
  int64_t LastInsertId() { return sqlite3_last_insert_rowid(db_); }
  sqlite3* handle() { return db_; }
  [[noreturn]] void Fail(const std::string& what);

 private:
  sqlite3* db_ = nullptr;
};

// Now as the bureau's tables keep a time: "yyyy-mm-dd hh:mm:ss", UTC.
std::string UtcNowText();

// A transaction that rolls back unless committed.
class Transaction {
 public:
  explicit Transaction(BureauDb& db);
  ~Transaction();
  void Commit();

 private:
  BureauDb& db_;
  bool done_ = false;
};

}  // namespace kq::bureau
