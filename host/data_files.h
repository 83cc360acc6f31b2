// The host's data files (data/): dictionaries and tax tables as small CSV
// tables with a header row; lines starting with '#' are comments.
#pragma once

#include <string>
#include <vector>

namespace kq::host {

// The data folder of the running host (HostConfig::dataDir), or the
// source tree's data/ when none is configured; with a trailing separator.
std::string DataDir();

// One table: its header and its rows, each with the line it came from.
class DataTable {
 public:
  // Reads dir + name; raises kq::Error naming the file (and line) when the
  // file cannot be read, a column of `columns` is missing or a row has a
  // different number of fields than the header.
  DataTable(const std::string& dir, const std::string& name, const std::vector<std::string>& columns);

  size_t RowCount() const { return rows_.size(); }
  // The trimmed field of a column of `columns` given to the constructor.
  const std::string& Field(size_t row, size_t column) const { return rows_[row].fields[column]; }
  int Line(size_t row) const { return rows_[row].line; }
  const std::string& File() const { return file_; }
  // Raises kq::Error "<file>第<line>行：<message>".
  [[noreturn]] void Fail(size_t row, const std::string& message) const;

 private:
  struct Row {
    int line;
    std::vector<std::string> fields;  // in the order of `columns`
  };
  std::string file_;
  std::vector<Row> rows_;
};

// "  a b " -> "a b" (spaces, tabs, CR, LF).
std::string Trim(const std::string& s);

}  // namespace kq::host
