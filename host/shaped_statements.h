// Prepared statements of one SQLite connection kept by shape
// (host/statement_shape.h): the module's statements that differ only in
// their literal values are compiled once and then bound and stepped. The
// cache is bounded (the least recently used shape goes first); a shape that
// does not compile as a statement of its own, or whose values do not bind,
// is remembered as such and its texts run as they are. A text of one of
// the shapes used last is matched against that shape's fixed parts
// (host/shape_pattern.h) before it is read whole. A statement keeps its
// values between its texts (SQLite keeps them over a reset): a number or
// null equal to the one its parameter holds is not bound again.
#pragma once

#include <list>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "host/shape_pattern.h"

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
  // connection is made; sql stays as it is until then (texts are bound
  // from it).
  sqlite3_stmt* Bound(const std::string& sql);
  // Resets the statement; its values stay until the next Bound binds them
  // again (every one of them, or an equal one held).
  static void Done(sqlite3_stmt* stmt);

  void Clear();
  size_t Count() const { return entries_.size(); }
  // How many texts were matched against a recent shape's pattern.
  size_t Matched() const { return matched_; }

 private:
  // How many of the shapes used last a text is matched against.
  static constexpr size_t kRecent = 8;

  // What a parameter holds since its last bind, where a literal of a text
  // can be compared with it: a number (its bits) or null; not known for a
  // text, a blob, or after a failed or full reading's bind.
  struct Held {
    bool known = false;
    ShapeLiteral::Kind kind = ShapeLiteral::Kind::Null;
    uint64_t bits = 0;
    bool operator==(const Held&) const = default;
  };
  struct Entry {
    std::string shape;
    sqlite3_stmt* stmt;                  // null: the shape runs as written
    std::optional<ShapePattern> pattern;  // none: its texts are read whole
    std::vector<Held> held;               // by parameter
  };
  static Held HeldOf(const ShapeLiteral& literal);
  // The entry of shape, made and moved to the front.
  Entry& Find(const StatementShape& shape);
  // The statement of a recent shape that sql matches, its values bound, in
  // *stmt (null when they do not bind); false when sql matches none.
  bool Quick(const std::string& sql, sqlite3_stmt** stmt);
  using Position = std::list<Entry>::iterator;
  // Puts the entry first among the recent shapes (when it has a pattern).
  void Recent(Position entry);

  sqlite3* db_;
  size_t capacity_;
  std::list<Entry> entries_;  // most recently used first
  std::unordered_map<std::string_view, std::list<Entry>::iterator> index_;
  std::vector<Position> recent_;        // with a statement and a pattern, the last used first
  std::vector<ShapeLiteral> literals_;  // of the text being matched
  size_t matched_ = 0;
};

}  // namespace kq::host
