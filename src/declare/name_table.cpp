/*
 * Swaps names GBK cannot hold for ASCII placeholders and puts them back after the code page round
 * trip. ProtectName stores a name and returns its position as a placeholder, AnsiText converts,
 * and ThroughAnsi chains that with RestoreNames, so the table must stay unchanged in between.
 */
#include "src/declare/name_table.h"

#include "platform/codepage.h"
#include "kq/base/format.h"

namespace kq {

std::string NameTable::ProtectName(const std::string& name) {
  if (platform::Utf8ToGbk(name).find('?') == std::string::npos) return name;
  names_.push_back(name);
  return Format("[xm%d]", Count() - 1);
}

// One pass over the text: each "[xm<n>]" of a stored position is replaced
// by its name (a restored name is not searched again).
std::string NameTable::RestoreNames(const std::string& text) const {
  if (names_.empty()) return text;
  std::string out;
  out.reserve(text.size());
  size_t from = 0;
  for (size_t at = text.find("[xm"); at != std::string::npos; at = text.find("[xm", at + 1)) {
    size_t end = at + 3;
    size_t n = 0;
    // Stops once n is out of range, so long digit runs cannot overflow: with 3 names, "[xm125]"
    // stops at 12, finds '5' instead of ']' and stays as text.
    while (end < text.size() && text[end] >= '0' && text[end] <= '9' && n < names_.size())
      n = n * 10 + static_cast<size_t>(text[end++] - '0');
    const bool leadingZero = text[at + 3] == '0' && end > at + 4;
    if (end == at + 3 || leadingZero || end >= text.size() || text[end] != ']' || n >= names_.size()) continue;
    out.append(text, from, at - from).append(names_[n]);
    from = end + 1;
    at = end;
  }
  out.append(text, from, std::string::npos);
  return out;
}

std::string AnsiText(const std::string& text) {
  for (char c : text)
    if (static_cast<unsigned char>(c) >= 0x80) return platform::GbkToUtf8(platform::Utf8ToGbk(text));
  return text;
}

std::string ThroughAnsi(const std::string& text, const NameTable& names) {
  return names.RestoreNames(AnsiText(text));
}

}  // namespace kq
