// Prepared statements of one SQLite connection, kept by their text: a
// statement run for every row of a file is compiled once and then only
// bound and stepped.
#pragma once

#include <string>
#include <unordered_map>

struct sqlite3;
struct sqlite3_stmt;

namespace kq::host {

class StatementCache {
 public:
  explicit StatementCache(sqlite3* db) : db_(db) {}
  ~StatementCache() { Clear(); }
  StatementCache(const StatementCache&) = delete;
  StatementCache& operator=(const StatementCache&) = delete;

  // The statement of sql, reset (its bound values stay); null when it does
  // not compile, with the database's text in error.
  sqlite3_stmt* Prepare(const std::string& sql, std::string& error);
  // Finalizes every statement (a table they use can then be dropped).
  void Clear();

 private:
  sqlite3* db_;
  std::unordered_map<std::string, sqlite3_stmt*> statements_;
};

}  // namespace kq::host
