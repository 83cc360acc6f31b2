// Reading comma-separated text: fields may be quoted ("a, b", "say ""hi""")
// and a quoted field may span lines. The text is UTF-8 or GBK
// (text_encoding.h); records come out in UTF-8, one at a time, so a file of
// any length is read in little memory.
#pragma once

#include <istream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "host/text_encoding.h"
#include "kq/errors.h"

namespace kq::host {

struct CsvRecord {
  int line = 0;  // the line (from 1) where the record starts
  std::vector<std::string> fields;
};

// A record as views of the reader's text, without a copy of its fields:
// they are valid until the reader is called again.
struct CsvFields {
  int line = 0;  // the line (from 1) where the record starts
  std::vector<std::string_view> fields;
};

struct CsvOptions {
  bool skipComments = false;  // lines starting with '#' are no records
  TextEncoding encoding = TextEncoding::Auto;
};

// A text that is no CSV, at a line.
class CsvError : public Error {
 public:
  CsvError(int line, const std::string& msg) : Error(msg), line(line) {}
  int line;
};

// The records of a stream, in order. A line without any value (empty,
// blanks, only commas) gives no record. Next raises CsvError at the line
// where a quoted field is not closed, a quote stands inside an unquoted
// field, or the text is not in its encoding or holds a NUL; the records
// before it have been handed out.
class CsvReader {
 public:
  // With TextEncoding::Auto the stream must be seekable (see TextDecoder).
  CsvReader(std::istream& in, const CsvOptions& options = {});

  // The next record into rec; false at the end of the text.
  bool Next(CsvRecord& rec);
  bool Next(CsvFields& rec);
  TextEncoding Encoding() const { return decoder_.Encoding(); }

 private:
  // The character (as unsigned char) at the read position + ahead, or -1
  // past the end of the text.
  int Peek(size_t ahead = 0) {
    return pos_ + ahead < text_.size() ? static_cast<unsigned char>(text_[pos_ + ahead]) : Fill(ahead);
  }
  // Decodes more text until position + ahead is in it, dropping the text
  // before start_; raises at bad text.
  int Fill(size_t ahead);
  void SkipLine();
  // The fields of the record at pos_ into spans_; false when the text ends
  // inside a quoted field.
  bool ReadRecord();

  TextDecoder decoder_;
  CsvOptions options_;
  std::string text_;  // decoded text; text_[pos_] is the next character
  std::string piece_;
  size_t start_ = 0;  // where the record being read starts in text_
  size_t pos_ = 0;
  int line_ = 1;
  // The fields of the record, from start_: where each begins and ends.
  // A quoted field's text is moved in place over its quotes.
  std::vector<std::pair<size_t, size_t>> spans_;
  CsvFields views_;  // for Next(CsvRecord&)
};

// Every record of a text (see CsvReader).
std::vector<CsvRecord> ParseCsv(std::string_view text, const CsvOptions& options = {});

// The whole file as text, through kq::Files(); raises kq::Error naming the
// file and the cause when it cannot be read.
std::string ReadTextFile(const std::string& path);

}  // namespace kq::host
