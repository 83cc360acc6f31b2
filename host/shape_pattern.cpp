#include "host/shape_pattern.h"

#include <cstdint>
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

// The powers of ten a plain number divides by, each exact in a double.
constexpr double kTens[] = {1e0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};

// The usual number of a statement, read in one pass: up to 15 digits with
// at most one decimal point (an amount, a count, a code), ended by a
// character that ends a number token. Its value is what SqlIntegerOf and
// SqlRealOf give for it; false (and nothing read) for any other number,
// which the full reading then takes.
bool PlainNumberAt(std::string_view sql, size_t i, size_t& end, ShapeLiteral& out) {
  uint64_t digits = 0;
  int count = 0;
  int decimals = -1;  // none: no decimal point
  size_t k = i;
  for (; k < sql.size(); ++k) {
    const char c = sql[k];
    if (IsSqlDigit(c)) {
      digits = digits * 10 + static_cast<uint64_t>(c - '0');
      if (++count > 15) return false;
      if (decimals >= 0) ++decimals;
    } else if (c == '.' && decimals < 0) {
      decimals = 0;
    } else {
      break;
    }
  }
  if (k < sql.size() && (sql[k] == '.' || sql[k] == 'e' || sql[k] == 'E' || IsSqlIdChar(sql[k]))) return false;
  end = k;
  if (decimals < 0) {
    out.kind = ShapeLiteral::Kind::Integer;
    out.integer = static_cast<int64_t>(digits);
    return true;
  }
  // The digits are below 2^53, so their quotient by an exact power of ten is
  // the correctly rounded value; as in SqlRealOf, SQLite's long double
  // quotient must round to it too.
  while (decimals > 0 && digits % 10 == 0) {
    digits /= 10;
    --decimals;
  }
  double value = static_cast<double>(digits);
  if (decimals > 0) {
    value /= kTens[decimals];
    const long double wide = static_cast<long double>(digits) / static_cast<long double>(kTens[decimals]);
    if (static_cast<double>(wide) != value) return false;
  }
  out.kind = ShapeLiteral::Kind::Real;
  out.real = value;
  return true;
}

// The literal at i that the shape reading would take out of the text, and
// the position after it; npos for anything else.
size_t LiteralAt(std::string_view sql, size_t i, ShapeLiteral& out) {
  if (i >= sql.size()) return std::string_view::npos;
  const char c = sql[i];
  if (size_t end = 0; IsSqlDigit(c) && PlainNumberAt(sql, i, end, out)) return end;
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
    if (sql.size() - at < n) return false;
    const char* a = sql.data() + at;
    const char* b = text_.data() + from;
    // Most fixed parts between two values are a few characters (", ").
    if (n <= 8) {
      for (size_t k = 0; k < n; ++k)
        if (a[k] != b[k]) return false;
    } else if (std::memcmp(a, b, n) != 0) {
      return false;
    }
    at += n;
    return true;
  };
  for (size_t m : marks_) {
    if (!fixed(m)) return false;
    at = LiteralAt(sql, at, literals.emplace_back());
    if (at == std::string_view::npos) return false;
    from = m + 1;
  }
  return fixed(text_.size()) && at == sql.size();
}

}  // namespace kq::host
