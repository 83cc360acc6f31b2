// The prepared statements of one connection, kept per statement text, so a
// statement the host runs again with other values is compiled once.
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
  StatementCache() = default;
  StatementCache(const StatementCache&) = delete;
  StatementCache& operator=(const StatementCache&) = delete;
  // Finalizes every statement (a connection closed with sqlite3_close_v2
  // before ends with the last of them).
  ~StatementCache();

  // The statement of sql (one statement, positional "?"), reset, with args
  // bound; null with SQLite's text in error when it does not compile or a
  // value does not bind. The caller resets it when done.
  sqlite3_stmt* Bound(sqlite3* db, const std::string& sql, const std::vector<DBValue>& args, std::string& error);

 private:
  std::unordered_map<std::string, sqlite3_stmt*> statements_;
};

}  // namespace kq::host
