#include "host/statement_shape.h"

#include <charconv>
#include <cstdint>
#include <limits>

#include "kq/base/text.h"

namespace kq::host {
namespace {

bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\f' || c == '\r'; }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsHex(char c) { return IsDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }
// SQLite's identifier characters: every byte of a multi-byte UTF-8 sequence
// counts as one.
bool IsIdStart(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' || static_cast<unsigned char>(c) >= 0x80;
}
bool IsIdChar(char c) { return IsIdStart(c) || IsDigit(c) || c == '$'; }

constexpr uint64_t kLargestInt64 = static_cast<uint64_t>(std::numeric_limits<int64_t>::max());

// The integer of a decimal literal of digits only; nothing beyond 64 bits
// (SQLite reads such a literal as a real, and "-9223372036854775808" as an
// integer, which a parameter cannot do).
std::optional<int64_t> IntegerOf(std::string_view digits) {
  uint64_t v = 0;
  for (char c : digits) {
    const uint64_t d = static_cast<uint64_t>(c - '0');
    if (v > (kLargestInt64 - d) / 10) return std::nullopt;
    v = v * 10 + d;
  }
  return static_cast<int64_t>(v);
}

// The double of a decimal literal when it is certain that SQLite reads the
// same: SQLite takes up to 18 significant digits as an integer s and scales
// it by a power of ten (in long double where the platform has it, else in
// double). The literal is shaped only where both ways and the correctly
// rounded reading agree; elsewhere it stays in the text.
std::optional<double> RealOf(std::string_view token) {
  std::string digits;
  int exponent = 0;
  size_t i = 0;
  for (; i < token.size() && IsDigit(token[i]); ++i) digits += token[i];
  if (i < token.size() && token[i] == '.')
    for (++i; i < token.size() && IsDigit(token[i]); ++i) {
      digits += token[i];
      --exponent;
    }
  if (i < token.size()) {  // the exponent: e, an optional sign, 1 to 4 digits
    ++i;
    const bool negative = token[i] == '-';
    if (token[i] == '+' || token[i] == '-') ++i;
    if (token.size() - i > 4) return std::nullopt;
    int e = 0;
    for (; i < token.size(); ++i) e = e * 10 + (token[i] - '0');
    exponent += negative ? -e : e;
  }
  const size_t first = digits.find_first_not_of('0');
  if (first == std::string::npos) return 0.0;
  digits.erase(0, first);
  if (digits.size() > 18) return std::nullopt;
  uint64_t s = 0;
  for (char c : digits) s = s * 10 + static_cast<uint64_t>(c - '0');
  while (exponent < 0 && s % 10 == 0) {
    s /= 10;
    ++exponent;
  }
  while (exponent > 0 && s < kLargestInt64 / 10) {
    s *= 10;
    --exponent;
  }
  double correct = 0;
  const auto parsed = std::from_chars(token.data(), token.data() + token.size(), correct);
  if (parsed.ec != std::errc() || parsed.ptr != token.data() + token.size()) return std::nullopt;
  if (exponent == 0) return static_cast<double>(s) == correct ? std::optional<double>(correct) : std::nullopt;
  if (exponent < -22 || exponent > 22) return std::nullopt;
  long double scale = 1;
  for (int k = exponent < 0 ? -exponent : exponent; k > 0; --k) scale *= 10;
  const long double wide = exponent < 0 ? static_cast<long double>(s) / scale : static_cast<long double>(s) * scale;
  const double narrow = exponent < 0 ? static_cast<double>(s) / static_cast<double>(scale)
                                     : static_cast<double>(s) * static_cast<double>(scale);
  if (static_cast<double>(wide) != correct || narrow != correct) return std::nullopt;
  return correct;
}

// The blob of X'..': an even number of hexadecimal digits.
std::optional<std::string> BlobOf(std::string_view hex) {
  if (hex.size() % 2 != 0) return std::nullopt;
  std::string out;
  out.reserve(hex.size() / 2);
  auto nibble = [](char c) { return IsDigit(c) ? c - '0' : (AsciiUpper(c) - 'A' + 10); };
  for (size_t i = 0; i < hex.size(); i += 2) {
    if (!IsHex(hex[i]) || !IsHex(hex[i + 1])) return std::nullopt;
    out += static_cast<char>(nibble(hex[i]) * 16 + nibble(hex[i + 1]));
  }
  return out;
}

// The end of the quoted run that starts at i (its closing character
// included); npos when it is not closed. A doubled closing character
// stands for itself (not in a [bracketed] identifier).
size_t QuotedEnd(std::string_view sql, size_t i, char close) {
  for (size_t k = i + 1; k < sql.size(); ++k) {
    if (sql[k] != close) continue;
    if (close != ']' && k + 1 < sql.size() && sql[k + 1] == close) {
      ++k;
      continue;
    }
    return k + 1;
  }
  return std::string_view::npos;
}

// The end of the number token at i (SQLite's rules), or npos when an
// identifier character follows it (SQLite refuses such a token).
size_t NumberEnd(std::string_view sql, size_t i, bool& hex, bool& real) {
  size_t k = i;
  hex = false;
  real = false;
  if (sql[k] == '0' && k + 2 < sql.size() && (sql[k + 1] == 'x' || sql[k + 1] == 'X') && IsHex(sql[k + 2])) {
    hex = true;
    for (k += 2; k < sql.size() && IsHex(sql[k]); ++k) {
    }
  } else {
    while (k < sql.size() && IsDigit(sql[k])) ++k;
    if (k < sql.size() && sql[k] == '.') {
      real = true;
      for (++k; k < sql.size() && IsDigit(sql[k]); ++k) {
      }
    }
    if (k < sql.size() && (sql[k] == 'e' || sql[k] == 'E')) {
      const size_t digit = k + 1 < sql.size() && (sql[k + 1] == '+' || sql[k + 1] == '-') ? k + 2 : k + 1;
      if (digit < sql.size() && IsDigit(sql[digit])) {
        real = true;
        for (k = digit; k < sql.size() && IsDigit(sql[k]); ++k) {
        }
      }
    }
  }
  if (k < sql.size() && IsIdChar(sql[k])) return std::string_view::npos;
  return k;
}

bool IsDmlStart(std::string_view word) {
  for (const char* w : {"SELECT", "INSERT", "UPDATE", "DELETE", "REPLACE", "WITH", "VALUES"})
    if (SameText(word, w)) return true;
  return false;
}

// Where the literals of one parenthesis level stay in the text.
// A level inside one that keeps keeps too: a result column's name is its
// whole text, subqueries included.
struct Level {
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
    if (!sawStart_ || levels_.size() != 1) return std::nullopt;
    return std::move(shape_);
  }

 private:
  // Handles the token at i; the position after it, npos to give up.
  size_t Token(size_t i) {
    const char c = sql_[i];
    if (c == '\0') return std::string_view::npos;
    if (ended_) return SpaceOrComment(i);
    if (IsSpace(c) || (c == '-' && At(i + 1) == '-') || (c == '/' && At(i + 1) == '*')) return SpaceOrComment(i);
    if (!sawStart_ && !IsIdStart(c)) return std::string_view::npos;
    if (c == ';') {
      ended_ = true;
      return i + 1;
    }
    if (c == '?' || c == ':' || c == '@' || c == '$' || c == '#') return std::string_view::npos;
    if (c == '\'') return Text(i);
    if (c == '"' || c == '`' || c == '[') return Copy(i, QuotedEnd(sql_, i, c == '[' ? ']' : c));
    if ((c == 'x' || c == 'X') && At(i + 1) == '\'') return Blob(i);
    if (IsDigit(c) || (c == '.' && IsDigit(At(i + 1)))) return Number(i);
    if (IsIdStart(c)) return Word(i);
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
      end = sql_.find('\n', i);
      end = end == std::string_view::npos ? sql_.size() : end + 1;
    } else if (sql_[i] == '/' && At(i + 1) == '*') {
      end = sql_.find("*/", i + 2);
      end = end == std::string_view::npos ? sql_.size() : end + 2;
    } else if (!IsSpace(sql_[i])) {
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
    shape_.text += '?';
    shape_.values.push_back({"", std::move(*value), blob});
    return end;
  }

  size_t Text(size_t i) {
    const size_t end = QuotedEnd(sql_, i, '\'');
    if (end == std::string_view::npos) return end;
    std::string text;
    text.reserve(end - i - 2);
    for (size_t k = i + 1; k + 1 < end; ++k) {
      text += sql_[k];
      if (sql_[k] == '\'') ++k;  // a doubled quote
    }
    return Literal(i, end, DBValue(std::move(text)));
  }

  size_t Blob(size_t i) {
    const size_t end = QuotedEnd(sql_, i + 1, '\'');
    if (end == std::string_view::npos || IsIdChar(At(end))) return std::string_view::npos;
    std::optional<std::string> bytes = BlobOf(sql_.substr(i + 2, end - i - 3));
    if (!bytes) return std::string_view::npos;  // SQLite refuses it
    return Literal(i, end, DBValue(std::move(*bytes)), true);
  }

  size_t Number(size_t i) {
    bool hex = false;
    bool real = false;
    const size_t end = NumberEnd(sql_, i, hex, real);
    if (end == std::string_view::npos) return end;
    const std::string_view token = sql_.substr(i, end - i);
    std::optional<DBValue> value;
    if (real) {
      if (auto d = RealOf(token)) value = *d;
    } else if (!hex) {
      if (auto n = IntegerOf(token)) value = *n;
    }
    return Literal(i, end, std::move(value));
  }

  size_t Word(size_t i) {
    size_t end = i + 1;
    while (end < sql_.size() && IsIdChar(sql_[end])) ++end;
    const std::string_view word = sql_.substr(i, end - i);
    if (!sawStart_) {
      if (!IsDmlStart(word)) return std::string_view::npos;
      sawStart_ = true;
    }
    Level& level = levels_.back();
    if (SameText(word, "NULL")) return Literal(i, end, DBValue());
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
