/*
 * Locates the data folder and loads one CSV table from it, checking the whole file while the table
 * is built. The constructor turns the requested columns into header positions, then copies each
 * row's fields in the requested order, so callers index by their own column list whatever the
 * order in the file. Failures name the file, and the line where one is known.
 */
#include "host/data_files.h"

#include "host/csv_reader.h"
#include "host/host.h"
#include "kq/base/format.h"
#include "kq/errors.h"

namespace kq::host {

std::string DataDir() {
  // Without a running host, or with an empty setting, dir stays empty and the fallback below
  // applies; with neither, paths are relative to the working folder.
  const RunningHost* host = RunningHost::Current();
  std::string dir = host ? host->config().dataDir : std::string();
#ifdef KQ_SOURCE_DATA_DIR
  if (dir.empty()) dir = KQ_SOURCE_DATA_DIR;
#endif
  if (!dir.empty() && dir.back() != '/') dir += '/';
  return dir;
}

std::string Trim(const std::string& s) {
  size_t b = 0, e = s.size();
  auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
  while (b < e && blank(s[b])) ++b;
  while (e > b && blank(s[e - 1])) --e;
  return s.substr(b, e - b);
}

DataTable::DataTable(const std::string& dir, const std::string& name,
                     const std::vector<std::string>& columns)
    : file_(dir + name) {
  std::vector<CsvRecord> records;
  try {
    records = ParseCsv(ReadTextFile(file_), CsvOptions{.skipComments = true});
  } catch (const CsvError& e) {
    throw Error(Format("%s第%d行：%s", file_.c_str(), e.line, e.what()));
  }
  if (records.empty()) throw Error(Format("%s：缺少标题行。", file_.c_str()));
  const CsvRecord& header = records.front();
  // at[k] is the header position of columns[k]: the header "name,code" with columns {"code",
  // "name"} gives {1, 0}. Header columns not asked for are ignored.
  std::vector<size_t> at;
  for (const std::string& column : columns) {
    size_t j = 0;
    while (j < header.fields.size() && Trim(header.fields[j]) != column) ++j;
    if (j == header.fields.size())
      throw Error(Format("%s第%d行：缺少列%s。", file_.c_str(), header.line, column.c_str()));
    at.push_back(j);
  }
  for (size_t r = 1; r < records.size(); ++r) {
    const CsvRecord& rec = records[r];
    // Equal counts keep every position in `at` inside the row.
    if (rec.fields.size() != header.fields.size())
      throw Error(Format("%s第%d行：字段个数与标题行不同。", file_.c_str(), rec.line));
    Row row{rec.line, {}};
    for (size_t j : at) row.fields.push_back(Trim(rec.fields[j]));
    rows_.push_back(std::move(row));
  }
}

void DataTable::Fail(size_t row, const std::string& message) const {
  throw Error(Format("%s第%d行：%s", file_.c_str(), rows_[row].line, message.c_str()));
}

}  // namespace kq::host
