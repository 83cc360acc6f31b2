// Prepared statements of one SQLite connection, kept by their text: a
// statement run for every row of a file, or again with other values, is
// compiled once and then only bound and stepped.
#pragma once

#include <string>
#include <unordered_map>
#include <vector>

#include "kq/host/database.h"

struct sqlite3;
struct sqlite3_stmt;

namespace kq::host {

class StatementCache {
 public:
  explicit StatementCache(sqlite3* db) : db_(db) {}
  // Also after sqlite3_close_v2 of the connection, which then ends with the
  // last statement.
  ~StatementCache() { Clear(); }
  StatementCache(const StatementCache&) = delete;
  StatementCache& operator=(const StatementCache&) = delete;

  // The statement of sql, reset (its bound values stay); null when it does
  // not compile, with the database's text in error.
  sqlite3_stmt* Prepare(const std::string& sql, std::string& error);
  // The same with its values replaced by args (positional "?"); null with
  // the database's text when a value does not bind. The caller resets it
  // when done, so that no read stays open.
  sqlite3_stmt* Bound(const std::string& sql, const std::vector<DBValue>& args, std::string& error);
  // Finalizes every statement (a table they use can then be dropped).
  void Clear();

 private:
  sqlite3* db_;
  std::unordered_map<std::string, sqlite3_stmt*> statements_;
};

}  // namespace kq::host
