/*
 * Finds where the literals in a statement text end and turns their characters into values.
 * SqlQuotedEnd and SqlNumberEnd only scan, and npos from them means there is no usable token. The
 * readers work on a piece already cut out: those for integers and reals take its characters as
 * digits without checking, while SqlBlobOf checks each one. An empty optional means that the
 * literal has no value that can stand in for it.
 */
#include "host/sql_tokens.h"

#include <charconv>
#include <limits>

#include "kq/base/text.h"

namespace kq::host {
namespace {

constexpr uint64_t kLargestInt64 = static_cast<uint64_t>(std::numeric_limits<int64_t>::max());

}  // namespace

std::optional<int64_t> SqlIntegerOf(std::string_view digits) {
  uint64_t v = 0;
  for (char c : digits) {
    const uint64_t d = static_cast<uint64_t>(c - '0');
    // Tested before the multiplication, so v never passes the limit. With v at 922337203685477580,
    // a 7 still fits and an 8 is refused.
    if (v > (kLargestInt64 - d) / 10) return std::nullopt;
    v = v * 10 + d;
  }
  return static_cast<int64_t>(v);
}

// SQLite takes up to 18 significant digits as an integer s and scales it by
// a power of ten (in long double where the platform has it, else in
// double). The literal is read only where both ways and the correctly
// rounded reading agree.
std::optional<double> SqlRealOf(std::string_view token) {
  uint64_t s = 0;  // the significant digits, leading zeros left out
  int significant = 0;
  int exponent = 0;
  size_t i = 0;
  // False at the 19th significant digit. Leading zeros are not counted, but those after the point
  // still lower the exponent: 0.05 gives s = 5 and exponent = -2.
  auto digit = [&](char c) {
    if (s == 0 && c == '0') return true;
    if (++significant > 18) return false;
    s = s * 10 + static_cast<uint64_t>(c - '0');
    return true;
  };
  for (; i < token.size() && IsSqlDigit(token[i]); ++i)
    if (!digit(token[i])) return std::nullopt;
  if (i < token.size() && token[i] == '.')
    for (++i; i < token.size() && IsSqlDigit(token[i]); ++i) {
      if (!digit(token[i])) return std::nullopt;
      --exponent;
    }
  if (i < token.size()) {  // the exponent: e, an optional sign, 1 to 4 digits
    // Steps over the e; at least one digit must follow, as in the tokens SqlNumberEnd delimits.
    ++i;
    const bool negative = token[i] == '-';
    if (token[i] == '+' || token[i] == '-') ++i;
    if (token.size() - i > 4) return std::nullopt;
    int e = 0;
    for (; i < token.size(); ++i) e = e * 10 + (token[i] - '0');
    exponent += negative ? -e : e;
  }
  if (s == 0) return 0.0;
  // Trailing zeros are traded for a smaller scale: 2.50 goes from 250 and -2 to 25 and -1.
  while (exponent < 0 && s % 10 == 0) {
    s /= 10;
    ++exponent;
  }
  // 1.5e3 arrives as 15 and 2 and leaves as 1500 and 0. The bound keeps s within a signed 64-bit
  // integer.
  while (exponent > 0 && s < kLargestInt64 / 10) {
    s *= 10;
    --exponent;
  }
  // Below 2^53 s is a double exactly, as is every power of ten up to 1e22:
  // one division or product of the two is then the correctly rounded value.
  const bool exact = s < (uint64_t{1} << 53);
  auto correctly = [&]() -> std::optional<double> {
    double correct = 0;
    const auto parsed = std::from_chars(token.data(), token.data() + token.size(), correct);
    if (parsed.ec != std::errc() || parsed.ptr != token.data() + token.size()) return std::nullopt;
    return correct;
  };
  if (exponent == 0) {
    if (exact) return static_cast<double>(s);
    const std::optional<double> correct = correctly();
    return correct && static_cast<double>(s) == *correct ? correct : std::nullopt;
  }
  if (exponent < -22 || exponent > 22) return std::nullopt;
  long double scale = 1;
  for (int k = exponent < 0 ? -exponent : exponent; k > 0; --k) scale *= 10;
  const long double wide = exponent < 0 ? static_cast<long double>(s) / scale : static_cast<long double>(s) * scale;
  const double narrow = exponent < 0 ? static_cast<double>(s) / static_cast<double>(scale)
                                     : static_cast<double>(s) * static_cast<double>(scale);
  const std::optional<double> correct = exact ? std::optional<double>(narrow) : correctly();
  // Where long double is wider, that result is rounded twice, which can land on a neighbouring
  // double; such a literal is refused.
  if (!correct || static_cast<double>(wide) != *correct || narrow != *correct) return std::nullopt;
  return correct;
}

// No digits give an empty blob, not a refusal. The pair 4a becomes 4 * 16 + 10 = 74.
std::optional<std::string> SqlBlobOf(std::string_view hex) {
  if (hex.size() % 2 != 0) return std::nullopt;
  std::string out;
  out.reserve(hex.size() / 2);
  auto nibble = [](char c) { return IsSqlDigit(c) ? c - '0' : (AsciiUpper(c) - 'A' + 10); };
  for (size_t i = 0; i < hex.size(); i += 2) {
    if (!IsSqlHex(hex[i]) || !IsSqlHex(hex[i + 1])) return std::nullopt;
    out += static_cast<char>(nibble(hex[i]) * 16 + nibble(hex[i + 1]));
  }
  return out;
}

// sql[i] is the opening character and is skipped unread. For 'it''s' at 0 the pair at 3 and 4 is
// stepped over and the result is 7.
size_t SqlQuotedEnd(std::string_view sql, size_t i, char close) {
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

size_t SqlNumberEnd(std::string_view sql, size_t i, bool& hex, bool& real) {
  size_t k = i;
  hex = false;
  real = false;
  if (sql[k] == '0' && k + 2 < sql.size() && (sql[k + 1] == 'x' || sql[k + 1] == 'X') && IsSqlHex(sql[k + 2])) {
    hex = true;
    for (k += 2; k < sql.size() && IsSqlHex(sql[k]); ++k) {
    }
  } else {
    while (k < sql.size() && IsSqlDigit(sql[k])) ++k;
    if (k < sql.size() && sql[k] == '.') {
      real = true;
      for (++k; k < sql.size() && IsSqlDigit(sql[k]); ++k) {
      }
    }
    if (k < sql.size() && (sql[k] == 'e' || sql[k] == 'E')) {
      // Without a digit after the e or its sign, k stays on the e, and the identifier check below
      // then refuses the token, as for 1e.
      const size_t digit = k + 1 < sql.size() && (sql[k + 1] == '+' || sql[k + 1] == '-') ? k + 2 : k + 1;
      if (digit < sql.size() && IsSqlDigit(sql[digit])) {
        real = true;
        for (k = digit; k < sql.size() && IsSqlDigit(sql[k]); ++k) {
        }
      }
    }
  }
  if (k < sql.size() && IsSqlIdChar(sql[k])) return std::string_view::npos;
  return k;
}

std::string SqlUnquoted(std::string_view inside) {
  std::string text;
  text.reserve(inside.size());
  for (size_t k = 0; k < inside.size(); ++k) {
    text += inside[k];
    // Skips the second quote of a pair, so every quote inside must already be doubled.
    if (inside[k] == '\'') ++k;  // a doubled quote
  }
  return text;
}

}  // namespace kq::host
