// A list for people: a header row and columns aligned by display width, so
// that Chinese, Japanese and Hangul names (two columns each) line up.
#pragma once

#include <string>
#include <vector>

namespace kq::app {

// The columns a terminal gives text: East Asian wide and full-width
// characters take two, combining marks none, the rest one.
size_t DisplayWidth(const std::string& utf8);

class TextTable {
 public:
  enum class Align { Left, Right };
  struct Column {
    std::string title;
    Align align = Align::Left;
  };

  explicit TextTable(std::vector<Column> columns) : columns_(std::move(columns)) {}
  // A row with one cell per column (missing cells are empty).
  void AddRow(std::vector<std::string> cells);
  // A rule before the next row (above totals).
  void AddRule();
  // The header, a rule and the rows, two spaces between columns.
  std::string Render() const;
  // The rows for a program: separated by ',' (CSV: a cell with a comma,
  // quote or line break quoted, its quotes doubled) or by a tab (TSV: tabs
  // and line breaks in a cell become spaces), the header first when asked;
  // rules left out.
  std::string Delimited(char separator, bool header) const;
  bool empty() const { return rows_.empty(); }

 private:
  std::vector<Column> columns_;
  std::vector<std::vector<std::string>> rows_;  // an empty row is a rule
};

}  // namespace kq::app
