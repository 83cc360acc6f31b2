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

// The bytes that would run on from a number's digits into the same token:
// a digit, a decimal point, an identifier's character (an exponent's "e"
// among them).
constexpr struct NumberGoesOn {
  bool on[256] = {};
  constexpr NumberGoesOn() {
    for (int c = 0; c < 256; ++c) on[c] = IsSqlIdChar(static_cast<char>(c)) || c == '.';
  }
  bool operator()(char c) const { return on[static_cast<unsigned char>(c)]; }
} kNumberGoesOn;

// The usual number of a statement, read in one pass: up to 15 digits with
// at most one decimal point (an amount, a count, a code), ended by a
// character that ends a number token. Its value is what SqlIntegerOf and
// SqlRealOf give for it; false (and nothing read) for any other number,
// which the full reading then takes.
bool PlainNumberAt(std::string_view sql, size_t i, size_t& end, ShapeLiteral& out) {
  const char* p = sql.data() + i;
  const char* const last = sql.data() + sql.size();
  // More than 19 digits wrap around; such a number is not plain anyway.
  uint64_t digits = 0;
  const char* const first = p;
  for (; p < last && IsSqlDigit(*p); ++p) digits = digits * 10 + static_cast<uint64_t>(*p - '0');
  size_t count = static_cast<size_t>(p - first);
  ptrdiff_t decimals = -1;  // none: no decimal point
  if (p < last && *p == '.') {
    const char* const point = ++p;
    for (; p < last && IsSqlDigit(*p); ++p) digits = digits * 10 + static_cast<uint64_t>(*p - '0');
    decimals = p - point;
    count += static_cast<size_t>(decimals);
  }
  if (count > 15 || (p < last && kNumberGoesOn(*p))) return false;
  end = static_cast<size_t>(p - sql.data());
  if (decimals < 0) {
    out.kind = ShapeLiteral::Kind::Integer;
    out.integer = static_cast<int64_t>(digits);
    return true;
  }
  double value = static_cast<double>(digits);
  // The digits are below 2^53, so their quotient by an exact power of ten is
  // the correctly rounded value, whatever trailing zeros the digits have; as
  // in SqlRealOf, SQLite's long double quotient must round to it too.
  if (decimals > 0 && digits != 0) {
    value /= kTens[decimals];
    const long double wide = static_cast<long double>(digits) / static_cast<long double>(kTens[decimals]);
    if (static_cast<double>(wide) != value) return false;
  }
  out.kind = ShapeLiteral::Kind::Real;
  out.real = value;
  return true;
}

// The end of the quoted text at i (its doubled quotes passed over), npos
// when it is not closed; doubled says whether it has any.
size_t QuotedTextEnd(std::string_view sql, size_t i, bool& doubled) {
  doubled = false;
  const char* p = sql.data() + i + 1;
  const char* const last = sql.data() + sql.size();
  for (;;) {
    p = static_cast<const char*>(std::memchr(p, '\'', static_cast<size_t>(last - p)));
    if (!p) return std::string_view::npos;
    if (p + 1 < last && p[1] == '\'') {
      doubled = true;
      p += 2;
      continue;
    }
    return static_cast<size_t>(p + 1 - sql.data());
  }
}

// The literal at i that the shape reading would take out of the text, and
// the position after it; npos for anything else.
size_t LiteralAt(std::string_view sql, size_t i, ShapeLiteral& out) {
  if (i >= sql.size()) return std::string_view::npos;
  const char c = sql[i];
  if (size_t end = 0; IsSqlDigit(c) && PlainNumberAt(sql, i, end, out)) return end;
  const char next = i + 1 < sql.size() ? sql[i + 1] : '\0';
  if (c == '\'') {
    const size_t end = QuotedTextEnd(sql, i, out.doubled);
    if (end == std::string_view::npos) return end;
    out.kind = ShapeLiteral::Kind::Text;
    out.inside = sql.substr(i + 1, end - i - 2);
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
  size_t from = 0;
  auto part = [&](size_t end) {
    Part q;
    q.from = from;
    q.size = end - from;
    if (q.size <= sizeof q.word) {
      unsigned char mask[sizeof q.mask] = {};
      std::memset(mask, 0xFF, q.size);
      std::memcpy(&q.word, p.text_.data() + from, q.size);
      std::memcpy(&q.mask, mask, sizeof mask);
    }
    p.parts_.push_back(q);
  };
  for (size_t m : shape.marks) {
    part(m);
    from = m + 1;
  }
  part(p.text_.size());
  return p;
}

bool ShapePattern::Fixed(std::string_view sql, const Part& part, size_t& at) const {
  const size_t left = sql.size() - at;
  if (left < part.size) return false;
  const char* a = sql.data() + at;
  if (part.size <= sizeof part.word && left >= sizeof part.word) {
    uint64_t word;
    std::memcpy(&word, a, sizeof word);
    if ((word & part.mask) != part.word) return false;
  } else if (std::memcmp(a, text_.data() + part.from, part.size) != 0) {
    return false;
  }
  at += part.size;
  return true;
}

bool ShapePattern::Match(std::string_view sql, std::vector<ShapeLiteral>& literals) const {
  const size_t values = parts_.size() - 1;
  literals.resize(values);
  size_t at = 0;  // in sql
  for (size_t k = 0; k < values; ++k) {
    if (!Fixed(sql, parts_[k], at)) return false;
    at = LiteralAt(sql, at, literals[k]);
    if (at == std::string_view::npos) return false;
  }
  return Fixed(sql, parts_[values], at) && at == sql.size();
}

}  // namespace kq::host
