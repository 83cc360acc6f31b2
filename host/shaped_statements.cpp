#include "host/shaped_statements.h"

#include <sqlite3.h>

#include <algorithm>
#include <cstring>

#include "host/sqlite_bind.h"
#include "host/statement_shape.h"

namespace kq::host {
namespace {

// Binds a literal as the shape reading's value binds: a text without
// doubled quotes straight from the statement's text, which the caller
// keeps until the statement is done.
int BindLiteral(sqlite3_stmt* stmt, int index, const ShapeLiteral& literal) {
  switch (literal.kind) {
    case ShapeLiteral::Kind::Integer: return sqlite3_bind_int64(stmt, index, literal.integer);
    case ShapeLiteral::Kind::Real: return sqlite3_bind_double(stmt, index, literal.real);
    case ShapeLiteral::Kind::Null: return sqlite3_bind_null(stmt, index);
    case ShapeLiteral::Kind::Text:
      if (!literal.doubled)
        return sqlite3_bind_text64(stmt, index, literal.inside.data(), literal.inside.size(), SQLITE_STATIC,
                                   SQLITE_UTF8);
      break;
    case ShapeLiteral::Kind::Blob: break;
  }
  const DBBinding b = BindingOf(literal);
  return BindValue(stmt, index, b.value, b.blob);
}

}  // namespace

ShapedStatements::Held ShapedStatements::HeldOf(const ShapeLiteral& literal) {
  Held h;
  h.kind = literal.kind;
  switch (literal.kind) {
    case ShapeLiteral::Kind::Integer: std::memcpy(&h.bits, &literal.integer, sizeof h.bits); break;
    case ShapeLiteral::Kind::Real: std::memcpy(&h.bits, &literal.real, sizeof h.bits); break;
    case ShapeLiteral::Kind::Null: break;
    case ShapeLiteral::Kind::Text:
    case ShapeLiteral::Kind::Blob: return Held{};
  }
  h.known = true;
  return h;
}

ShapedStatements::Entry& ShapedStatements::Find(const StatementShape& shape) {
  if (auto it = index_.find(shape.text); it != index_.end()) {
    entries_.splice(entries_.begin(), entries_, it->second);
    return entries_.front();
  }
  if (entries_.size() >= capacity_) {
    const Position last = std::prev(entries_.end());
    recent_.erase(std::remove(recent_.begin(), recent_.end(), last), recent_.end());
    index_.erase(last->shape);
    sqlite3_finalize(last->stmt);
    entries_.erase(last);
  }
  sqlite3_stmt* stmt = nullptr;
  const char* tail = nullptr;
  const int rc = sqlite3_prepare_v3(db_, shape.text.c_str(), static_cast<int>(shape.text.size()),
                                    SQLITE_PREPARE_PERSISTENT, &stmt, &tail);
  // One statement taking exactly the shape's values, or none: the text then
  // runs as written (and a fault in it is reported by SQLite as usual).
  if (rc != SQLITE_OK || !stmt || (tail && *tail) ||
      static_cast<size_t>(sqlite3_bind_parameter_count(stmt)) != shape.values.size()) {
    sqlite3_finalize(stmt);
    stmt = nullptr;
  }
  entries_.push_front({shape.text, stmt, stmt ? ShapePattern::Of(shape) : std::nullopt,
                       std::vector<Held>(stmt ? shape.values.size() : 0)});
  index_.emplace(entries_.front().shape, entries_.begin());
  return entries_.front();
}

void ShapedStatements::Recent(Position entry) {
  if (!entry->pattern) return;
  auto it = std::find(recent_.begin(), recent_.end(), entry);
  if (it == recent_.end()) {
    if (recent_.size() >= kRecent) recent_.pop_back();
    recent_.insert(recent_.begin(), entry);
  } else {
    std::rotate(recent_.begin(), it, it + 1);
  }
}

bool ShapedStatements::Quick(const std::string& sql, sqlite3_stmt** stmt) {
  for (size_t k = 0; k < recent_.size(); ++k) {
    const Position entry = recent_[k];
    if (!entry->pattern->Match(sql, literals_)) continue;
    std::rotate(recent_.begin(), recent_.begin() + static_cast<std::ptrdiff_t>(k),
                recent_.begin() + static_cast<std::ptrdiff_t>(k + 1));
    entries_.splice(entries_.begin(), entries_, entry);
    ++matched_;
    *stmt = entry->stmt;
    std::vector<Held>& held = entry->held;
    for (size_t i = 0; i < literals_.size(); ++i) {
      const Held now = HeldOf(literals_[i]);
      if (now.known && now == held[i]) continue;
      if (BindLiteral(entry->stmt, static_cast<int>(i + 1), literals_[i]) != SQLITE_OK) {
        std::fill(held.begin(), held.end(), Held{});
        Done(entry->stmt);
        *stmt = nullptr;
        break;
      }
      held[i] = now;
    }
    return true;
  }
  return false;
}

sqlite3_stmt* ShapedStatements::Bound(const std::string& sql) {
  if (sqlite3_stmt* stmt = nullptr; Quick(sql, &stmt)) return stmt;
  std::optional<StatementShape> shape = ShapeOf(sql);
  if (!shape) return nullptr;
  Entry& entry = Find(*shape);
  sqlite3_stmt* stmt = entry.stmt;
  if (!stmt) return nullptr;
  Recent(entries_.begin());
  std::fill(entry.held.begin(), entry.held.end(), Held{});
  for (size_t i = 0; i < shape->values.size(); ++i)
    if (BindValue(stmt, static_cast<int>(i + 1), shape->values[i].value, shape->values[i].blob) != SQLITE_OK) {
      Done(stmt);
      return nullptr;
    }
  return stmt;
}

// Its values are not cleared: each is bound again, or held equal, before
// the statement is stepped again. A text bound from a text that is gone
// by then is never read: SQLite reads a value only when stepping.
void ShapedStatements::Done(sqlite3_stmt* stmt) { sqlite3_reset(stmt); }

void ShapedStatements::Clear() {
  for (Entry& e : entries_) sqlite3_finalize(e.stmt);
  entries_.clear();
  index_.clear();
  recent_.clear();
}

}  // namespace kq::host
