/*
 * Turns a statement into a template with "?" for its literals, in one pass from left to right
 * without parsing the grammar. Run calls Token, which picks a handler by the first character; the
 * handler appends to the shared shape and returns the next position, or npos to give up on the
 * whole text. Word updates the flags of the current parenthesis level, and Literal reads them to
 * choose between replacing and copying.
 */
#include "host/statement_shape.h"

#include "host/sql_tokens.h"
#include "kq/base/text.h"

namespace kq::host {
namespace {

bool IsDmlStart(std::string_view word) {
  for (const char* w : {"SELECT", "INSERT", "UPDATE", "DELETE", "REPLACE", "WITH", "VALUES"})
    if (SameText(word, w)) return true;
  return false;
}

// Where the literals of one parenthesis level stay in the text.
// A level inside one that keeps keeps too: a result column's name is its
// whole text, subqueries included.
struct Level {
  // Set once, when the parenthesis opens: in "SELECT (SELECT a FROM t WHERE b = 1)" the inner FROM
  // ends the inner result columns, but the 1 is still kept.
  bool inherited = false;
  bool resultColumns = false;  // between SELECT (or RETURNING) and FROM
  bool ordering = false;       // after ORDER, GROUP or PARTITION
  bool Keeps() const { return inherited || resultColumns || ordering; }
};

class Shaper {
 public:
  explicit Shaper(std::string_view sql) : sql_(sql) { shape_.text.reserve(sql.size()); }

  std::optional<StatementShape> Run() {
    for (size_t i = 0; i < sql_.size();) {
      const size_t next = Token(i);
      if (next == std::string_view::npos) return std::nullopt;
      i = next;
    }
    // An unclosed parenthesis leaves more than one level here. The shape is moved out, so a Shaper
    // runs only once.
    if (!sawStart_ || levels_.size() != 1) return std::nullopt;
    return std::move(shape_);
  }

 private:
  // Handles the token at i; the position after it, npos to give up.
  size_t Token(size_t i) {
    const char c = sql_[i];
    if (c == '\0') return std::string_view::npos;
    // Only spaces and comments may follow the semicolon, and nothing from it on is copied, so
    // "SELECT a FROM t;" and the same text without ";" get one shape.
    if (ended_) return SpaceOrComment(i);
    if (IsSqlSpace(c) || (c == '-' && At(i + 1) == '-') || (c == '/' && At(i + 1) == '*')) return SpaceOrComment(i);
    if (!sawStart_ && !IsSqlIdStart(c)) return std::string_view::npos;
    if (c == ';') {
      ended_ = true;
      return i + 1;
    }
    // Parameters already in the text would take positions among the added ones and mix up the
    // values.
    if (c == '?' || c == ':' || c == '@' || c == '$' || c == '#') return std::string_view::npos;
    if (c == '\'') return Text(i);
    if (c == '"' || c == '`' || c == '[') return Copy(i, SqlQuotedEnd(sql_, i, c == '[' ? ']' : c));
    // Tested before Word, because x can also start an identifier.
    if ((c == 'x' || c == 'X') && At(i + 1) == '\'') return Blob(i);
    if (IsSqlDigit(c) || (c == '.' && IsSqlDigit(At(i + 1)))) return Number(i);
    if (IsSqlIdStart(c)) return Word(i);
    if (c == '(') levels_.push_back({levels_.back().Keeps()});
    if (c == ')') {
      if (levels_.size() == 1) return std::string_view::npos;
      levels_.pop_back();
    }
    shape_.text += c;
    return i + 1;
  }

  char At(size_t i) const { return i < sql_.size() ? sql_[i] : '\0'; }

  size_t SpaceOrComment(size_t i) {
    size_t end = i + 1;
    if (sql_[i] == '-' && At(i + 1) == '-') {
      // The newline is copied with the comment; without it the text that follows would become part
      // of the comment.
      end = sql_.find('\n', i);
      end = end == std::string_view::npos ? sql_.size() : end + 1;
    } else if (sql_[i] == '/' && At(i + 1) == '*') {
      end = sql_.find("*/", i + 2);
      end = end == std::string_view::npos ? sql_.size() : end + 2;
    } else if (!IsSqlSpace(sql_[i])) {
      return std::string_view::npos;  // a token after the statement's end
    }
    if (!ended_) shape_.text.append(sql_, i, end - i);
    return end;
  }

  size_t Copy(size_t i, size_t end) {
    if (end == std::string_view::npos) return end;
    shape_.text.append(sql_, i, end - i);
    return end;
  }

  // A literal at [i, end) with its value; kept as written where the level
  // keeps its literals or the value is not certain.
  size_t Literal(size_t i, size_t end, std::optional<DBValue> value, bool blob = false) {
    if (!value || levels_.back().Keeps()) return Copy(i, end);
    // Taken before the "?" is appended: "SELECT a FROM t WHERE b = 5" gives mark 26 and value 5.
    shape_.marks.push_back(shape_.text.size());
    shape_.text += '?';
    shape_.values.push_back({"", std::move(*value), blob});
    return end;
  }

  size_t Text(size_t i) {
    const size_t end = SqlQuotedEnd(sql_, i, '\'');
    if (end == std::string_view::npos) return end;
    // Cuts off the outer quotes: 'it''s' spans 7 characters, and the inner 5 are unquoted to it's.
    return Literal(i, end, DBValue(SqlUnquoted(sql_.substr(i + 1, end - i - 2))));
  }

  size_t Blob(size_t i) {
    const size_t end = SqlQuotedEnd(sql_, i + 1, '\'');
    if (end == std::string_view::npos || IsSqlIdChar(At(end))) return std::string_view::npos;
    std::optional<std::string> bytes = SqlBlobOf(sql_.substr(i + 2, end - i - 3));
    if (!bytes) return std::string_view::npos;  // SQLite refuses it
    return Literal(i, end, DBValue(std::move(*bytes)), true);
  }

  size_t Number(size_t i) {
    bool hex = false;
    bool real = false;
    const size_t end = SqlNumberEnd(sql_, i, hex, real);
    if (end == std::string_view::npos) return end;
    const std::string_view token = sql_.substr(i, end - i);
    // Stays empty for a hexadecimal number or a failed conversion, and Literal then copies the
    // token unchanged.
    std::optional<DBValue> value;
    if (real) {
      if (auto d = SqlRealOf(token)) value = *d;
    } else if (!hex) {
      if (auto n = SqlIntegerOf(token)) value = *n;
    }
    return Literal(i, end, std::move(value));
  }

  // Takes the whole identifier, so the digit in t1 does not reach Number.
  size_t Word(size_t i) {
    size_t end = i + 1;
    while (end < sql_.size() && IsSqlIdChar(sql_[end])) ++end;
    const std::string_view word = sql_.substr(i, end - i);
    if (!sawStart_) {
      if (!IsDmlStart(word)) return std::string_view::npos;
      sawStart_ = true;
    }
    Level& level = levels_.back();
    if (SameText(word, "NULL")) return Literal(i, end, DBValue());
    // No word clears ordering within its level: in "ORDER BY a LIMIT 10" the 10 stays in the shape
    // too.
    if (SameText(word, "SELECT") || SameText(word, "RETURNING")) level.resultColumns = true;
    else if (SameText(word, "FROM")) level.resultColumns = false;
    else if (SameText(word, "ORDER") || SameText(word, "GROUP") || SameText(word, "PARTITION")) level.ordering = true;
    return Copy(i, end);
  }

  std::string_view sql_;
  StatementShape shape_;
  std::vector<Level> levels_{1};
  bool sawStart_ = false;
  bool ended_ = false;
};

}  // namespace

std::optional<StatementShape> ShapeOf(std::string_view sql) { return Shaper(sql).Run(); }

}  // namespace kq::host
