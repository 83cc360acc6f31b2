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

// The length of the valid UTF-8 character of two to four bytes at p[i]
// (of p[0..n)): no overlong forms, no surrogates, nothing above U+10FFFF.
// 0 when none starts there, with *partial set to how many bytes from p[i]
// begin one (at least 1).
inline size_t Utf8CharacterLength(const unsigned char* p, size_t n, size_t i, size_t* partial) {
  const unsigned char c = p[i];
  size_t length;
  unsigned char lo = 0x80, hi = 0xBF;  // the range of the second byte
  if (c >= 0xC2 && c <= 0xDF) {
    length = 2;
  } else if (c >= 0xE0 && c <= 0xEF) {
    length = 3;
    if (c == 0xE0) lo = 0xA0;       // no overlong form
    else if (c == 0xED) hi = 0x9F;  // no surrogate
  } else if (c >= 0xF0 && c <= 0xF4) {
    length = 4;
    if (c == 0xF0) lo = 0x90;       // no overlong form
    else if (c == 0xF4) hi = 0x8F;  // nothing above U+10FFFF
  } else {
    *partial = 1;
    return 0;
  }
  size_t k = 1;
  if (i + 1 < n && p[i + 1] >= lo && p[i + 1] <= hi)
    for (k = 2; k < length && i + k < n && (p[i + k] & 0xC0) == 0x80;) ++k;
  if (k == length) return length;
  *partial = k;
  return 0;
}

// The length of the longest prefix of s made of whole, valid UTF-8
// characters (as Utf8CharacterLength takes them); s.size() when all of s
// is valid.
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
