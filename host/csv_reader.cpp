#include "host/csv_reader.h"

#include <sstream>

#include "kq/base/file_system.h"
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

// The bytes that end a run of field text: for plain text a comma, a quote
// or a line end; inside quotes a quote or a line feed.
struct StopTable {
  bool plain[256] = {};
  bool quoted[256] = {};
  constexpr StopTable() {
    plain[','] = plain['"'] = plain['\r'] = plain['\n'] = true;
    quoted['"'] = quoted['\n'] = true;
  }
};
constexpr StopTable kStop;

// The position of the first byte of text at or after from that stop marks,
// or text.size().
size_t RunEnd(const std::string& text, size_t from, const bool (&stop)[256]) {
  const char* const data = text.data();
  const size_t size = text.size();
  while (from < size && !stop[static_cast<unsigned char>(data[from])]) ++from;
  return from;
}

}  // namespace

CsvReader::CsvReader(std::istream& in, const CsvOptions& options)
    : decoder_(in, options.encoding), options_(options) {}

int CsvReader::Fill(size_t ahead) {
  text_.erase(0, pos_);
  pos_ = 0;
  while (ahead >= text_.size()) {
    if (!decoder_.Next(piece_)) {
      // The text before the bad line has been read: the bad line is this one.
      if (!decoder_.Problem().empty()) throw CsvError(line_, decoder_.Problem());
      return -1;
    }
    text_ += piece_;
  }
  return static_cast<unsigned char>(text_[ahead]);
}

void CsvReader::SkipLine() {
  int c;
  while ((c = Peek()) >= 0) {
    ++pos_;
    if (c == '\n') break;
  }
  ++line_;
}

bool CsvReader::Next(CsvRecord& rec) {
  while (Peek() >= 0) {
    rec.line = line_;
    if (options_.skipComments && Peek() == '#') {
      SkipLine();
      continue;
    }
    // The strings of rec.fields are reused from record to record.
    size_t count = 0;
    auto startField = [&]() -> std::string& {
      if (count == rec.fields.size()) rec.fields.emplace_back();
      rec.fields[count].clear();
      return rec.fields[count++];
    };
    std::string* field = &startField();
    bool atFieldStart = true;
    bool quoted = false;     // inside an open quoted field
    bool wasQuoted = false;  // the current field was quoted and closed
    bool endOfRecord = false;
    // Plain fields and the commas between them, up to a quote, a line end
    // or the end of the decoded text, without a step per byte.
    auto plainRun = [&](bool atStart) {
      size_t from = pos_;
      for (;;) {
        const size_t end = RunEnd(text_, from, kStop.plain);
        if (end > from) {
          field->append(text_.data() + from, end - from);
          atStart = false;
        }
        if (end == text_.size() || text_[end] != ',') {
          pos_ = end;
          atFieldStart = atStart;
          return;
        }
        field = &startField();
        atStart = true;
        from = end + 1;
      }
    };
    int c;
    while (!endOfRecord && (c = Peek()) >= 0) {
      if (quoted) {
        if (c == '"') {
          if (Peek(1) == '"') {
            *field += '"';
            pos_ += 2;
            continue;
          }
          quoted = false;
          wasQuoted = true;
          ++pos_;
          continue;
        }
        if (c == '\n') {
          ++line_;
          *field += '\n';
          ++pos_;
          continue;
        }
        // A run of quoted text at once.
        const size_t end = RunEnd(text_, pos_ + 1, kStop.quoted);
        field->append(text_.data() + pos_, end - pos_);
        pos_ = end;
        continue;
      }
      switch (c) {
        case '"':
          if (!atFieldStart) throw CsvError(line_, "引号只能出现在字段开头。");
          quoted = true;
          atFieldStart = false;
          ++pos_;
          break;
        case ',':
          field = &startField();
          wasQuoted = false;
          ++pos_;
          plainRun(true);
          break;
        case '\r':
          ++pos_;  // CR LF and a lone CR before LF end the record at the LF
          if (Peek() >= 0 && Peek() != '\n') {
            endOfRecord = true;
            ++line_;
          }
          break;
        case '\n':
          ++pos_;
          ++line_;
          endOfRecord = true;
          break;
        default:
          if (wasQuoted) {
            // Blanks after a closing quote are tolerated; anything else is not.
            if (c != ' ' && c != '\t') throw CsvError(line_, "引号后面只能是逗号或行尾。");
            ++pos_;
            atFieldStart = false;
          } else {
            plainRun(false);
          }
          break;
      }
    }
    if (quoted) throw CsvError(rec.line, "引号没有闭合。");
    rec.fields.resize(count);
    if (!OnlyBlanks(rec.fields)) return true;
  }
  return false;
}

std::vector<CsvRecord> ParseCsv(std::string_view text, const CsvOptions& options) {
  std::istringstream in{std::string(text)};
  CsvReader reader(in, options);
  std::vector<CsvRecord> records;
  for (CsvRecord rec; reader.Next(rec);) records.push_back(std::move(rec));
  return records;
}

std::string ReadTextFile(const std::string& path) {
  std::string text;
  if (const Status read = Files().ReadFile(path, &text); !read.ok())
    throw Error(Format("无法读取文件%s：%s", path.c_str(), read.text().c_str()));
  return text;
}

}  // namespace kq::host
