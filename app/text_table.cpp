/*
 * Turns rows of text cells into an aligned table for a terminal, or into CSV or tab-separated
 * lines for a program. AddRow and AddRule fill one list of rows, in which an empty row stands for
 * a rule, and both output forms read that list without changing it. Render measures titles and
 * cells by decoding their UTF-8 and then pads them, while Delimited quotes or replaces characters
 * and skips the rules.
 */
#include "app/text_table.h"

#include <algorithm>

#include "app/output.h"

namespace kq::app {

namespace {

// Decodes the UTF-8 character at text[i] (text is valid UTF-8) and moves i.
char32_t NextCodePoint(const std::string& text, size_t& i) {
  const auto c = static_cast<unsigned char>(text[i]);
  // The lead byte gives the length: 0xE4 is below 0xF0, so E4 B8 AD takes three bytes and decodes
  // to 4, then 0x138, then U+4E2D.
  const size_t n = c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
  char32_t cp = n == 1 ? c : n == 2 ? (c & 0x1F) : n == 3 ? (c & 0x0F) : (c & 0x07);
  // The size check stops a cut-off sequence from reading past the end; i may then pass
  // text.size(), which still ends the caller's loop.
  for (size_t k = 1; k < n && i + k < text.size(); ++k) cp = (cp << 6) | (static_cast<unsigned char>(text[i + k]) & 0x3F);
  i += n;
  return cp;
}

bool IsCombining(char32_t cp) {
  return (cp >= 0x0300 && cp <= 0x036F) || (cp >= 0x1AB0 && cp <= 0x1AFF) || (cp >= 0x20D0 && cp <= 0x20FF) ||
         (cp >= 0xFE20 && cp <= 0xFE2F) || cp == 0x200B || cp == 0x200D;
}

// East Asian Wide and Fullwidth ranges.
bool IsWide(char32_t cp) {
  return (cp >= 0x1100 && cp <= 0x115F) || (cp >= 0x2E80 && cp <= 0x303E) || (cp >= 0x3041 && cp <= 0x33FF) ||
         (cp >= 0x3400 && cp <= 0x4DBF) || (cp >= 0x4E00 && cp <= 0x9FFF) || (cp >= 0xA000 && cp <= 0xA4CF) ||
         (cp >= 0xA960 && cp <= 0xA97F) || (cp >= 0xAC00 && cp <= 0xD7A3) || (cp >= 0xF900 && cp <= 0xFAFF) ||
         (cp >= 0xFE30 && cp <= 0xFE4F) || (cp >= 0xFF00 && cp <= 0xFF60) || (cp >= 0xFFE0 && cp <= 0xFFE6) ||
         (cp >= 0x1F300 && cp <= 0x1F64F) || (cp >= 0x1F900 && cp <= 0x1F9FF) || (cp >= 0x20000 && cp <= 0x3FFFD);
}

std::string Padded(const std::string& text, size_t width, TextTable::Align align) {
  const size_t w = DisplayWidth(text);
  // The comparison keeps the unsigned subtraction from wrapping when the text is wider than the
  // column.
  const std::string pad(width > w ? width - w : 0, ' ');
  return align == TextTable::Align::Right ? pad + text : text + pad;
}

}  // namespace

size_t DisplayWidth(const std::string& utf8) {
  // SafeText goes first because NextCodePoint relies on valid UTF-8.
  const std::string text = SafeText(utf8);
  size_t width = 0;
  for (size_t i = 0; i < text.size();) {
    const char32_t cp = NextCodePoint(text, i);
    width += IsCombining(cp) ? 0 : IsWide(cp) ? 2 : 1;
  }
  return width;
}

void TextTable::AddRow(std::vector<std::string> cells) {
  // Resizing also drops surplus cells, so Render can index widths and columns_ by cell position.
  cells.resize(columns_.size());
  for (std::string& c : cells) c = SafeText(c);
  rows_.push_back(std::move(cells));
}

void TextTable::AddRule() { rows_.emplace_back(); }

std::string TextTable::Render() const {
  std::vector<size_t> widths;
  for (const Column& c : columns_) widths.push_back(DisplayWidth(c.title));
  // A rule has no cells and so leaves the widths alone.
  for (const auto& row : rows_)
    for (size_t i = 0; i < row.size(); ++i) widths[i] = std::max(widths[i], DisplayWidth(row[i]));
  size_t total = 0;
  for (size_t w : widths) total += w;
  // Two blanks go between neighbours: widths 10 and 3 make a rule of 15. The test for no columns
  // keeps size() - 1 from wrapping.
  total += 2 * (widths.empty() ? 0 : widths.size() - 1);
  const auto line = [&](const std::vector<std::string>& cells) {
    std::string out;
    for (size_t i = 0; i < cells.size(); ++i) {
      const bool last = i + 1 == cells.size();
      std::string cell = Padded(cells[i], widths[i], columns_[i].align);
      if (last && columns_[i].align == Align::Left) cell = cells[i];  // no trailing blanks
      out += cell + (last ? "" : "  ");
    }
    return out + "\n";
  };
  std::vector<std::string> titles;
  for (const Column& c : columns_) titles.push_back(c.title);
  std::string out = line(titles) + std::string(total, '-') + "\n";
  for (const auto& row : rows_) out += row.empty() ? std::string(total, '-') + "\n" : line(row);
  return out;
}

std::string TextTable::Delimited(char separator, bool header) const {
  const auto cell = [separator](const std::string& text) {
    // Any separator but a comma gets the tab treatment, with no quoting.
    if (separator != ',') {
      std::string out = text;
      for (char& c : out)
        if (c == '\t' || c == '\n' || c == '\r') c = ' ';
      return out;
    }
    if (text.find_first_of(",\"\r\n") == std::string::npos) return text;
    std::string out = "\"";
    // The cell a"b,c comes out as "a""b,c".
    for (char c : text) out += c == '"' ? std::string("\"\"") : std::string(1, c);
    return out + "\"";
  };
  const auto line = [&](const std::vector<std::string>& cells) {
    std::string out;
    for (size_t i = 0; i < cells.size(); ++i) out += (i == 0 ? "" : std::string(1, separator)) + cell(cells[i]);
    return out + (separator == ',' ? "\r\n" : "\n");
  };
  std::string out;
  if (header) {
    std::vector<std::string> titles;
    for (const Column& c : columns_) titles.push_back(c.title);
    out += line(titles);
  }
  for (const auto& row : rows_)
    if (!row.empty()) out += line(row);
  return out;
}

}  // namespace kq::app
