// ParseCsv over any text: records or a CsvError, nothing else; and the
// records read back the same when written again with every field quoted.
#include <exception>

#include "fuzz/targets.h"
#include "host/csv_reader.h"

namespace kq::fuzz {
namespace {

using host::CsvRecord;

// Quoting each field whether it needs it or not lets commas, line breaks and edge blanks inside a
// field survive the second parse; a quote is doubled, so a"b is written as "a""b".
std::string Quoted(const std::vector<CsvRecord>& records) {
  std::string out;
  for (const CsvRecord& r : records) {
    for (size_t i = 0; i < r.fields.size(); ++i) {
      out += i ? ",\"" : "\"";
      for (char c : r.fields[i]) out += c == '"' ? "\"\"" : std::string(1, c);
      out += '"';
    }
    out += "\r\n";
  }
  return out;
}

std::string Check(std::string_view input, const host::CsvOptions& options) {
  std::vector<CsvRecord> records;
  try {
    // A CsvError is an accepted outcome as long as it names a line from 1 up. Other exceptions
    // pass through to Run, which reports them.
    records = host::ParseCsv(input, options);
  } catch (const host::CsvError& e) {
    if (e.line < 1) return "a CsvError at line " + std::to_string(e.line);
    return "";
  }
  int line = 0;
  for (const CsvRecord& r : records) {
    // Starting from 0 makes the first record's line at least 1, and the strict comparison also
    // refuses two records on one line.
    if (r.line <= line) return "record lines not ascending at " + std::to_string(r.line);
    if (r.fields.empty()) return "a record without fields at line " + std::to_string(r.line);
    line = r.line;
  }
  std::vector<CsvRecord> again;
  try {
    again = host::ParseCsv(Quoted(records), options);
  } catch (const host::CsvError& e) {
    return std::string("the records written again do not read: ") + e.what();
  }
  if (again.size() != records.size()) return "the records written again read as another count";
  // The sizes are equal here, so one index serves both lists. Only fields are compared: Quoted
  // does not reproduce the original line layout, so line numbers may differ.
  for (size_t i = 0; i < again.size(); ++i)
    if (again[i].fields != records[i].fields) return "record " + std::to_string(i + 1) + " reads back otherwise";
  return "";
}

std::string Run(std::string_view input) {
  try {
    std::string problem = Check(input, {});
    // The comment-skipping pass runs only if the default options showed no problem.
    if (problem.empty()) problem = Check(input, {.skipComments = true});
    return problem;
  } catch (const std::exception& e) {
    return std::string("ParseCsv raised ") + e.what();
  }
}

std::vector<std::string> Seeds() {
  return {"NSRID,XM,ZZLX\r\nN1,\"Smith, John\",2\r\n",
          "\xEF\xBB\xBF" "a,b,c\n\"say \"\"hi\"\"\",\"two\nlines\",\n,,\n王小明,, \"\" \n",
          "# comment\nx,y\n\"open\n"};
}

}  // namespace

const Target kCsvReaderTarget = {"csv_reader", &Run, &Seeds,
                                 {"\"", "\"\"", ",", "\n", "\r\n", "\r", "#", " ", "\t", "\xEF\xBB\xBF", "\",\""}};

}  // namespace kq::fuzz
