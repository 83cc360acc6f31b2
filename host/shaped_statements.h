// Prepared statements of one SQLite connection kept by shape
// (host/statement_shape.h): the module's statements that differ only in
// their literal values are compiled once and then bound and stepped. The
// cache is bounded (the least recently used shape goes first); a shape that
// does not compile as a statement of its own, or whose values do not bind,
// is remembered as such and its texts run as they are.
#pragma once

#include <list>
#include <string>
#include <unordered_map>

struct sqlite3;
struct sqlite3_stmt;

namespace kq::host {

class ShapedStatements {
 public:
  static constexpr size_t kDefaultCapacity = 256;

  explicit ShapedStatements(sqlite3* db, size_t capacity = kDefaultCapacity) : db_(db), capacity_(capacity) {}
  ~ShapedStatements() { Clear(); }
  ShapedStatements(const ShapedStatements&) = delete;
  ShapedStatements& operator=(const ShapedStatements&) = delete;

  // The statement of sql's shape with its values bound, ready to step;
  // null when sql is to run as it is. The caller steps it to its end (or
  // stops) and hands it back to Done before the next statement of this
  // connection is made.
  sqlite3_stmt* Bound(const std::string& sql);
  // Resets the statement and drops its values.
  static void Done(sqlite3_stmt* stmt);

  void Clear();
  size_t Count() const { return entries_.size(); }

 private:
  struct Entry {
    std::string shape;
    sqlite3_stmt* stmt;  // null: the shape runs as written
  };
  // The entry of shape, made and moved to the front.
  Entry& Find(const std::string& shape, size_t values);

  sqlite3* db_;
  size_t capacity_;
  std::list<Entry> entries_;  // most recently used first
  std::unordered_map<std::string_view, std::list<Entry>::iterator> index_;
};

}  // namespace kq::host
