/*
 * Compiles an SQL text at its first use and returns the same statement for that exact text
 * afterwards. Bound gets its statement through Prepare and then sets the values. The map owns the
 * statements, so callers hold borrowed pointers that Clear makes invalid.
 */
#include "host/statement_cache.h"

#include <sqlite3.h>

#include "host/sqlite_bind.h"

namespace kq::host {

sqlite3_stmt* StatementCache::Prepare(const std::string& sql, std::string& error) {
  if (auto it = statements_.find(sql); it != statements_.end()) {
    // A statement left in mid-run must be rewound, since SQLite refuses to bind values until it is
    // reset.
    sqlite3_reset(it->second);
    return it->second;
  }
  sqlite3_stmt* stmt = nullptr;
  const int rc = sqlite3_prepare_v3(db_, sql.c_str(), static_cast<int>(sql.size()), SQLITE_PREPARE_PERSISTENT,
                                    &stmt, nullptr);
  if (rc != SQLITE_OK || !stmt) {
    error = rc != SQLITE_OK ? sqlite3_errmsg(db_) : "no SQL statement to run";
    sqlite3_finalize(stmt);
    return nullptr;
  }
  statements_.emplace(sql, stmt);
  return stmt;
}

sqlite3_stmt* StatementCache::Bound(const std::string& sql, const std::vector<DBValue>& args, std::string& error) {
  sqlite3_stmt* stmt = Prepare(sql, error);
  if (!stmt) return nullptr;
  sqlite3_clear_bindings(stmt);
  for (size_t i = 0; i < args.size(); ++i) {
    const int index = static_cast<int>(i + 1);
    const int rc = BindValue(stmt, index, args[i]);
    if (rc != SQLITE_OK) {
      error = sqlite3_errmsg(db_);
      return nullptr;
    }
  }
  return stmt;
}

void StatementCache::Clear() {
  for (auto& [sql, stmt] : statements_) sqlite3_finalize(stmt);
  statements_.clear();
}

}  // namespace kq::host
