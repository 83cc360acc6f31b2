// Reading comma-separated text: fields may be quoted ("a, b", "say ""hi""")
// and a quoted field may span lines. A UTF-8 byte order mark is skipped.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "kq/errors.h"

namespace kq::host {

struct CsvRecord {
  int line = 0;  // the line (from 1) where the record starts
  std::vector<std::string> fields;
};

struct CsvOptions {
  bool skipComments = false;  // lines starting with '#' are no records
};

// A text that is no CSV, at a line.
class CsvError : public Error {
 public:
  CsvError(int line, const std::string& msg) : Error(msg), line(line) {}
  int line;
};

// Splits text into records; a line without any value (empty, blanks,
// only commas) gives no record. Raises CsvError
// when a quoted field is not closed or a quote stands inside an unquoted
// field.
std::vector<CsvRecord> ParseCsv(std::string_view text, const CsvOptions& options = {});

// The whole file as text; raises kq::Error naming the file when it cannot be
// read.
std::string ReadTextFile(const std::string& path);

}  // namespace kq::host
