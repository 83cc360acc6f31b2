#include "host/csv_reader.h"

#include <cstring>
#include <sstream>

#include "kq/base/file_system.h"
#include "kq/base/format.h"
#include "kq/errors.h"

namespace kq::host {
namespace {

bool OnlyBlanks(const std::vector<std::string_view>& fields) {
  for (std::string_view f : fields)
    for (char c : f)
      if (c != ' ' && c != '\t') return false;
  return true;
}

// The bytes that end a run of field text: for plain text a comma, a quote
// or a line end; inside quotes a quote or a line feed. Both stop at the NUL
// that follows the decoded text, which holds none of its own.
struct StopTable {
  bool plain[256] = {};
  bool quoted[256] = {};
  constexpr StopTable() {
    plain[','] = plain['"'] = plain['\r'] = plain['\n'] = plain['\0'] = true;
    quoted['"'] = quoted['\n'] = quoted['\0'] = true;
  }
};
constexpr StopTable kStop;

// The position of the first byte of the size bytes at text (followed by a
// NUL) at or after from that stop marks, or size.
size_t RunEnd(const char* text, size_t size, size_t from, const bool (&stop)[256]) {
  for (;;) {
    while (!stop[static_cast<unsigned char>(text[from])]) ++from;
    if (text[from] != '\0' || from >= size) return from;
    ++from;  // a NUL inside the text is text
  }
}

}  // namespace

CsvReader::CsvReader(std::istream& in, const CsvOptions& options)
    : decoder_(in, options.encoding), options_(options) {}

int CsvReader::Fill(size_t ahead) {
  text_.erase(0, start_);
  pos_ -= start_;
  start_ = 0;
  while (pos_ + ahead >= text_.size()) {
    if (!decoder_.Next(piece_)) {
      // The text before the bad line has been read: the bad line is this one.
      if (!decoder_.Problem().empty()) throw CsvError(line_, decoder_.Problem());
      return -1;
    }
    text_ += piece_;
  }
  return static_cast<unsigned char>(text_[pos_ + ahead]);
}

void CsvReader::SkipLine() {
  int c;
  while ((c = Peek()) >= 0) {
    ++pos_;
    if (c == '\n') break;
  }
  ++line_;
}

bool CsvReader::ReadRecord() {
  spans_.clear();
  // The field being read: its text so far is [begin, end) from start_.
  size_t begin = pos_ - start_, end = begin;
  bool atFieldStart = true;
  bool quoted = false;     // inside an open quoted field
  bool wasQuoted = false;  // the current field was quoted and closed
  auto nextField = [&] {
    spans_.emplace_back(begin, end);
    begin = end = pos_ - start_;
    atFieldStart = true;
    wasQuoted = false;
  };
  // Quoted text moved to the end of the field's text (over the quotes).
  auto keep = [&](size_t n) {
    if (start_ + end != pos_) std::memmove(text_.data() + start_ + end, text_.data() + pos_, n);
    end += n;
    pos_ += n;
  };
  int c;
  while ((c = Peek()) >= 0) {
    if (quoted) {
      if (c == '"') {
        if (Peek(1) == '"') {
          keep(1);
          ++pos_;
          continue;
        }
        quoted = false;
        wasQuoted = true;
        ++pos_;
        continue;
      }
      if (c == '\n') {
        ++line_;
        keep(1);
        continue;
      }
      // A run of quoted text at once.
      keep(RunEnd(text_.c_str(), text_.size(), pos_ + 1, kStop.quoted) - pos_);
      continue;
    }
    switch (c) {
      case '"':
        if (!atFieldStart) throw CsvError(line_, "引号只能出现在字段开头。");
        quoted = true;
        atFieldStart = false;
        ++pos_;
        begin = end = pos_ - start_;
        break;
      case ',':
        ++pos_;
        nextField();
        break;
      case '\r':
        ++pos_;  // CR LF and a lone CR before LF end the record at the LF
        if (Peek() >= 0 && Peek() != '\n') {
          ++line_;
          spans_.emplace_back(begin, end);
          return true;
        }
        break;
      case '\n':
        ++pos_;
        ++line_;
        spans_.emplace_back(begin, end);
        return true;
      default:
        if (wasQuoted) {
          // Blanks after a closing quote are tolerated; anything else is not.
          if (c != ' ' && c != '\t') throw CsvError(line_, "引号后面只能是逗号或行尾。");
          ++pos_;
          atFieldStart = false;
          break;
        }
        // Plain fields and the commas between them, up to a quote, a line
        // end or the end of the decoded text, without a step per byte.
        // The positions are held apart from the members while the text
        // does not move.
        {
          const char* const text = text_.c_str();
          const size_t size = text_.size(), from = start_;
          size_t at = pos_;
          for (;;) {
            const size_t stop = RunEnd(text, size, at, kStop.plain);
            if (stop > at) {
              end = stop - from;
              atFieldStart = false;
            }
            at = stop;
            if (stop == size || text[stop] != ',') break;
            spans_.emplace_back(begin, end);
            begin = end = ++at - from;
            atFieldStart = true;
          }
          pos_ = at;
        }
        break;
    }
  }
  spans_.emplace_back(begin, end);
  return !quoted;
}

bool CsvReader::Next(CsvFields& rec) {
  for (;;) {
    start_ = pos_;
    if (Peek() < 0) return false;
    rec.line = line_;
    if (options_.skipComments && Peek() == '#') {
      SkipLine();
      continue;
    }
    if (!ReadRecord()) throw CsvError(rec.line, "引号没有闭合。");
    const char* base = text_.data() + start_;
    rec.fields.clear();
    for (const auto& [b, e] : spans_) rec.fields.emplace_back(base + b, e - b);
    if (!OnlyBlanks(rec.fields)) return true;
  }
}

bool CsvReader::Next(CsvRecord& rec) {
  if (!Next(views_)) return false;
  rec.line = views_.line;
  rec.fields.assign(views_.fields.begin(), views_.fields.end());
  return true;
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
