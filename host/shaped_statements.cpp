#include "host/shaped_statements.h"

#include <sqlite3.h>

#include "host/statement_shape.h"

namespace kq::host {
namespace {

bool BindValue(sqlite3_stmt* stmt, int index, const DBBinding& b) {
  int rc = SQLITE_OK;
  if (auto* n = std::get_if<int64_t>(&b.value)) rc = sqlite3_bind_int64(stmt, index, *n);
  else if (auto* d = std::get_if<double>(&b.value)) rc = sqlite3_bind_double(stmt, index, *d);
  else if (auto* s = std::get_if<std::string>(&b.value))
    rc = b.blob ? sqlite3_bind_blob64(stmt, index, s->data(), s->size(), SQLITE_TRANSIENT)
                : sqlite3_bind_text64(stmt, index, s->data(), s->size(), SQLITE_TRANSIENT, SQLITE_UTF8);
  else rc = sqlite3_bind_null(stmt, index);
  return rc == SQLITE_OK;
}

}  // namespace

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
    if (!BindValue(stmt, static_cast<int>(i + 1), shape->values[i])) {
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
