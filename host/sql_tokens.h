// SQLite's rules for the tokens that carry values in a statement text:
// quoted runs, numbers and X'..' blobs, and what SQLite reads for each.
// Shared by the reading of a text's shape and the quick match of a text
// against a known shape, so that both read a literal the same way.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace kq::host {

constexpr bool IsSqlSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\f' || c == '\r'; }
constexpr bool IsSqlDigit(char c) { return c >= '0' && c <= '9'; }
constexpr bool IsSqlHex(char c) { return IsSqlDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }
// SQLite's identifier characters: every byte of a multi-byte UTF-8 sequence
// counts as one.
constexpr bool IsSqlIdStart(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' || static_cast<unsigned char>(c) >= 0x80;
}
constexpr bool IsSqlIdChar(char c) { return IsSqlIdStart(c) || IsSqlDigit(c) || c == '$'; }

// The integer of a decimal literal of digits only; nothing beyond 64 bits
// (SQLite reads such a literal as a real, and "-9223372036854775808" as an
// integer, which a parameter cannot do).
std::optional<int64_t> SqlIntegerOf(std::string_view digits);

// The double of a decimal literal when it is certain that SQLite reads the
// same; nothing where that is not certain.
std::optional<double> SqlRealOf(std::string_view token);

// The bytes of the hexadecimal digits of X'..': an even number of them.
std::optional<std::string> SqlBlobOf(std::string_view hex);

// The end of the quoted run that starts at i (its closing character
// included); npos when it is not closed. A doubled closing character
// stands for itself (not in a [bracketed] identifier).
size_t SqlQuotedEnd(std::string_view sql, size_t i, char close);

// The end of the number token at i, or npos when an identifier character
// follows it (SQLite refuses such a token); hex and real say its kind.
size_t SqlNumberEnd(std::string_view sql, size_t i, bool& hex, bool& real);

// The text of a quoted literal's inside, its doubled quotes made single.
std::string SqlUnquoted(std::string_view inside);

}  // namespace kq::host
