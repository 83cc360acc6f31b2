#include "host/shaped_statements.h"

#include <sqlite3.h>

#include "host/sqlite_bind.h"
#include "host/statement_shape.h"

namespace kq::host {

ShapedStatements::Entry& ShapedStatements::Find(const std::string& shape, size_t values) {
  if (auto it = index_.find(shape); it != index_.end()) {
    entries_.splice(entries_.begin(), entries_, it->second);
    return entries_.front();
  }
  if (entries_.size() >= capacity_) {
    Entry& last = entries_.back();
    index_.erase(last.shape);
    sqlite3_finalize(last.stmt);
    entries_.pop_back();
  }
  sqlite3_stmt* stmt = nullptr;
  const char* tail = nullptr;
  const int rc = sqlite3_prepare_v3(db_, shape.c_str(), static_cast<int>(shape.size()), SQLITE_PREPARE_PERSISTENT,
                                    &stmt, &tail);
  // One statement taking exactly the shape's values, or none: the text then
  // runs as written (and a fault in it is reported by SQLite as usual).
  if (rc != SQLITE_OK || !stmt || (tail && *tail) ||
      static_cast<size_t>(sqlite3_bind_parameter_count(stmt)) != values) {
    sqlite3_finalize(stmt);
    stmt = nullptr;
  }
  entries_.push_front({shape, stmt});
  index_.emplace(entries_.front().shape, entries_.begin());
  return entries_.front();
}

sqlite3_stmt* ShapedStatements::Bound(const std::string& sql) {
  std::optional<StatementShape> shape = ShapeOf(sql);
  if (!shape) return nullptr;
  sqlite3_stmt* stmt = Find(shape->text, shape->values.size()).stmt;
  if (!stmt) return nullptr;
  for (size_t i = 0; i < shape->values.size(); ++i)
    if (BindValue(stmt, static_cast<int>(i + 1), shape->values[i].value, shape->values[i].blob) != SQLITE_OK) {
      Done(stmt);
      return nullptr;
    }
  return stmt;
}

void ShapedStatements::Done(sqlite3_stmt* stmt) {
  sqlite3_reset(stmt);
  sqlite3_clear_bindings(stmt);
}

void ShapedStatements::Clear() {
  for (Entry& e : entries_) sqlite3_finalize(e.stmt);
  entries_.clear();
  index_.clear();
}

}  // namespace kq::host
