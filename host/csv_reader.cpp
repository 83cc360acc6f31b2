#include "host/csv_reader.h"

#include <fstream>
#include <sstream>

#include "kq/base/format.h"
#include "kq/errors.h"

namespace kq::host {
namespace {

bool OnlyBlanks(const std::vector<std::string>& fields) {
  for (const std::string& f : fields)
    for (char c : f)
      if (c != ' ' && c != '\t') return false;
  return true;
}

}  // namespace

std::vector<CsvRecord> ParseCsv(std::string_view text, const CsvOptions& options) {
  if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
  std::vector<CsvRecord> records;
  size_t i = 0;
  int line = 1;
  while (i < text.size()) {
    CsvRecord rec;
    rec.line = line;
    if (options.skipComments && text[i] == '#') {
      while (i < text.size() && text[i] != '\n') ++i;
      if (i < text.size()) ++i;
      ++line;
      continue;
    }
    std::string field;
    bool atFieldStart = true;
    bool quoted = false;     // inside an open quoted field
    bool wasQuoted = false;  // the current field was quoted and closed
    bool endOfRecord = false;
    while (i < text.size() && !endOfRecord) {
      const char c = text[i];
      if (quoted) {
        if (c == '"') {
          if (i + 1 < text.size() && text[i + 1] == '"') {
            field += '"';
            i += 2;
            continue;
          }
          quoted = false;
          wasQuoted = true;
          ++i;
          continue;
        }
        if (c == '\n') ++line;
        field += c;
        ++i;
        continue;
      }
      switch (c) {
        case '"':
          if (!atFieldStart) throw CsvError(line, "引号只能出现在字段开头。");
          quoted = true;
          atFieldStart = false;
          ++i;
          break;
        case ',':
          rec.fields.push_back(std::move(field));
          field.clear();
          atFieldStart = true;
          wasQuoted = false;
          ++i;
          break;
        case '\r':
          ++i;  // CR LF and a lone CR before LF end the record at the LF
          if (i < text.size() && text[i] != '\n') {
            endOfRecord = true;
            ++line;
          }
          break;
        case '\n':
          ++i;
          ++line;
          endOfRecord = true;
          break;
        default:
          if (wasQuoted) {
            // Blanks after a closing quote are tolerated; anything else is not.
            if (c != ' ' && c != '\t') throw CsvError(line, "引号后面只能是逗号或行尾。");
          } else {
            field += c;
          }
          atFieldStart = false;
          ++i;
          break;
      }
    }
    if (quoted) throw CsvError(rec.line, "引号没有闭合。");
    rec.fields.push_back(std::move(field));
    if (!OnlyBlanks(rec.fields)) records.push_back(std::move(rec));
  }
  return records;
}

std::string ReadTextFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw Error(Format("无法读取文件%s。", path.c_str()));
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

}  // namespace kq::host
