// Text helpers over the case of ASCII letters: names, codes and patterns are
// matched without regard to it, as property names are. Every other byte
// (UTF-8 included) compares as it is.
#pragma once

#include <algorithm>
#include <string>
#include <string_view>

namespace kq {

// The one case fold: a..z become A..Z, every other byte stays.
constexpr char AsciiUpper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

inline std::string AsciiUpper(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = AsciiUpper(c);
  return out;
}

// Negative, zero or positive as a and b compare byte by byte once folded
// (unsigned bytes; a text before its longer continuations).
inline int CompareText(std::string_view a, std::string_view b) {
  const size_t n = std::min(a.size(), b.size());
  for (size_t i = 0; i < n; ++i) {
    const auto x = static_cast<unsigned char>(AsciiUpper(a[i]));
    const auto y = static_cast<unsigned char>(AsciiUpper(b[i]));
    if (x != y) return x < y ? -1 : 1;
  }
  return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

inline bool SameText(std::string_view a, std::string_view b) { return a.size() == b.size() && CompareText(a, b) == 0; }

// Whether word stands at position pos of text, folded.
inline bool SameTextAt(std::string_view text, size_t pos, std::string_view word) {
  return pos <= text.size() && SameText(text.substr(pos, word.size()), word);
}

}  // namespace kq
