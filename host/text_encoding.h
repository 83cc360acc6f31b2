// The encodings of text files people bring to the host: UTF-8 (with or
// without a byte order mark) and GBK, the ANSI code page of Chinese
// spreadsheet programs. Whatever the file holds, what comes out is valid
// UTF-8 or a refusal that says why.
#pragma once

#include <istream>
#include <string>
#include <string_view>

namespace kq::host {

// Auto: UTF-8 when the whole text is valid UTF-8 (or starts with a UTF-8
// byte order mark), else GBK.
enum class TextEncoding { Auto, Utf8, Gbk };

// The length of the longest prefix of s made of whole, valid UTF-8
// characters (no overlong forms, no surrogates, nothing above U+10FFFF);
// s.size() when all of s is valid.
size_t ValidUtf8Length(std::string_view s);

// Reads a byte stream in pieces and hands them on as UTF-8 text. A UTF-8
// byte order mark at the start is dropped. Text in the wrong encoding, or
// holding a NUL, is not passed on: the decoder hands on the lines before it
// and then stops, with the reason in Problem() (also when the stream
// cannot be read).
class TextDecoder {
 public:
  // Auto is settled by reading the stream once through, so it must then be
  // seekable (a file or a string stream); it is read from where it stands.
  TextDecoder(std::istream& in, TextEncoding encoding);

  TextEncoding Encoding() const { return encoding_; }
  // Replaces out with the next piece of text; false at the end of the
  // stream or at bad text (Problem() is then not empty).
  bool Next(std::string& out);
  const std::string& Problem() const { return problem_; }

 private:
  // The next raw piece, ending at a character boundary; false at the end.
  bool ReadPiece(std::string& piece);
  void Decode(const std::string& piece, std::string& out);

  std::istream& in_;
  TextEncoding encoding_;
  bool auto_ = false;  // the encoding was found, not given
  bool first_ = true;
  std::string carry_;  // raw bytes after the last boundary of a piece
  std::string problem_;
};

}  // namespace kq::host
