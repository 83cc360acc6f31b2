#include "host/shape_pattern.h"

#include <cstring>

#include "host/sql_tokens.h"
#include "kq/base/text.h"

namespace kq::host {
namespace {

// What may stand before a value's place: a literal after it starts a token
// of its own, whatever its kind.
bool SeparatesBefore(char c) { return IsSqlSpace(c) || c == '(' || c == ',' || c == '=' || c == '<' || c == '>'; }
// What may stand after it: no literal runs on into it.
bool SeparatesAfter(char c) { return IsSqlSpace(c) || c == ',' || c == ')' || c == ';'; }

// The literal at i that the shape reading would take out of the text, and
// the position after it; npos for anything else.
size_t LiteralAt(std::string_view sql, size_t i, ShapeLiteral& out) {
  if (i >= sql.size()) return std::string_view::npos;
  const char c = sql[i];
  const char next = i + 1 < sql.size() ? sql[i + 1] : '\0';
  if (c == '\'') {
    const size_t end = SqlQuotedEnd(sql, i, '\'');
    if (end == std::string_view::npos) return end;
    out.kind = ShapeLiteral::Kind::Text;
    out.inside = sql.substr(i + 1, end - i - 2);
    out.doubled = out.inside.find('\'') != std::string_view::npos;
    return end;
  }
  if ((c == 'x' || c == 'X') && next == '\'') {
    const size_t end = SqlQuotedEnd(sql, i + 1, '\'');
    if (end == std::string_view::npos) return end;
    out.kind = ShapeLiteral::Kind::Blob;
    out.inside = sql.substr(i + 2, end - i - 3);
    if (!SqlBlobOf(out.inside)) return std::string_view::npos;
    return end;
  }
  if (IsSqlDigit(c) || (c == '.' && IsSqlDigit(next))) {
    bool hex = false;
    bool real = false;
    const size_t end = SqlNumberEnd(sql, i, hex, real);
    if (end == std::string_view::npos || hex) return std::string_view::npos;
    const std::string_view token = sql.substr(i, end - i);
    if (real) {
      const std::optional<double> d = SqlRealOf(token);
      if (!d) return std::string_view::npos;
      out.kind = ShapeLiteral::Kind::Real;
      out.real = *d;
    } else {
      const std::optional<int64_t> n = SqlIntegerOf(token);
      if (!n) return std::string_view::npos;
      out.kind = ShapeLiteral::Kind::Integer;
      out.integer = *n;
    }
    return end;
  }
  if (i + 4 <= sql.size() && SameText(sql.substr(i, 4), "NULL") && (i + 4 == sql.size() || !IsSqlIdChar(sql[i + 4]))) {
    out.kind = ShapeLiteral::Kind::Null;
    return i + 4;
  }
  return std::string_view::npos;
}

}  // namespace

DBBinding BindingOf(const ShapeLiteral& literal) {
  switch (literal.kind) {
    case ShapeLiteral::Kind::Text: return {"", DBValue(SqlUnquoted(literal.inside)), false};
    case ShapeLiteral::Kind::Integer: return {"", DBValue(literal.integer), false};
    case ShapeLiteral::Kind::Real: return {"", DBValue(literal.real), false};
    case ShapeLiteral::Kind::Blob: return {"", DBValue(SqlBlobOf(literal.inside).value_or("")), true};
    case ShapeLiteral::Kind::Null: break;
  }
  return {"", DBValue(), false};
}

std::optional<ShapePattern> ShapePattern::Of(const StatementShape& shape) {
  if (shape.marks.size() != shape.values.size()) return std::nullopt;
  for (size_t m : shape.marks) {
    if (m == 0 || m >= shape.text.size() || shape.text[m] != '?' || !SeparatesBefore(shape.text[m - 1]))
      return std::nullopt;
    if (m + 1 < shape.text.size() && !SeparatesAfter(shape.text[m + 1])) return std::nullopt;
  }
  ShapePattern p;
  p.text_ = shape.text;
  p.marks_ = shape.marks;
  return p;
}

bool ShapePattern::Match(std::string_view sql, std::vector<ShapeLiteral>& literals) const {
  literals.clear();
  size_t at = 0;    // in sql
  size_t from = 0;  // the fixed part's start in text_
  auto fixed = [&](size_t end) {
    const size_t n = end - from;
    if (sql.size() - at < n || std::memcmp(sql.data() + at, text_.data() + from, n) != 0) return false;
    at += n;
    return true;
  };
  for (size_t m : marks_) {
    if (!fixed(m)) return false;
    ShapeLiteral literal;
    at = LiteralAt(sql, at, literal);
    if (at == std::string_view::npos) return false;
    literals.push_back(literal);
    from = m + 1;
  }
  return fixed(text_.size()) && at == sql.size();
}

}  // namespace kq::host
