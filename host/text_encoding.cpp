#include "host/text_encoding.h"

#include <cstdint>
#include <cstring>

#include "platform/codepage.h"

namespace kq::host {
namespace {

constexpr std::string_view kUtf8Bom = "\xEF\xBB\xBF";
constexpr std::string_view kReplacement = "\xEF\xBF\xBD";  // what GbkToUtf8 makes of a bad byte
constexpr size_t kPieceSize = 64 * 1024;

// Text before the line holding position bad: up to and with the last LF.
size_t StartOfLine(const std::string& text, size_t bad) {
  const size_t lf = bad == 0 ? std::string::npos : text.rfind('\n', bad - 1);
  return lf == std::string::npos ? 0 : lf + 1;
}

}  // namespace

size_t ValidUtf8Length(std::string_view s) {
  const auto* p = reinterpret_cast<const unsigned char*>(s.data());
  const size_t n = s.size();
  size_t i = 0;
  while (i < n) {
    // ASCII eight bytes at a time.
    uint64_t word;
    while (i + 8 <= n && (std::memcpy(&word, p + i, 8), (word & 0x8080808080808080ull) == 0)) i += 8;
    if (i == n) break;
    const unsigned char c = p[i];
    if (c < 0x80) {
      ++i;
      continue;
    }
    size_t partial = 0;
    const size_t len = Utf8CharacterLength(p, n, i, &partial);
    if (len == 0) return i;
    i += len;
  }
  return n;
}

TextDecoder::TextDecoder(std::istream& in, TextEncoding encoding) : in_(in), encoding_(encoding) {
  if (encoding_ != TextEncoding::Auto) return;
  auto_ = true;
  encoding_ = TextEncoding::Utf8;
  const std::streampos start = in_.tellg();
  if (start == std::streampos(-1)) return;  // not seekable: taken as UTF-8
  std::string piece;
  for (bool first = true; ReadPiece(piece); first = false) {
    if (first && piece.starts_with(kUtf8Bom)) break;
    if (ValidUtf8Length(piece) != piece.size()) {
      encoding_ = TextEncoding::Gbk;
      break;
    }
  }
  carry_.clear();
  in_.clear();
  in_.seekg(start);
}

bool TextDecoder::ReadPiece(std::string& piece) {
  piece = std::move(carry_);
  carry_.clear();
  char buf[kPieceSize];
  for (;;) {
    in_.read(buf, sizeof buf);
    if (in_.bad()) {
      problem_ = "读取文件时出错。";
      return false;
    }
    const size_t got = static_cast<size_t>(in_.gcount());
    const size_t old = piece.size();
    piece.append(buf, got);
    if (got < sizeof buf) return !piece.empty();  // the end: the rest, whatever it holds
    // Cut after the last byte below 0x40: in UTF-8 and in GBK such a byte is
    // a character of its own, never part of a longer one.
    for (size_t i = piece.size(); i > old; --i) {
      if (static_cast<unsigned char>(piece[i - 1]) < 0x40) {
        carry_.assign(piece, i, std::string::npos);
        piece.resize(i);
        return true;
      }
    }
  }
}

void TextDecoder::Decode(const std::string& piece, std::string& out) {
  std::string_view text = piece;
  if (first_) {
    first_ = false;
    if (text.starts_with(kUtf8Bom)) {
      if (encoding_ == TextEncoding::Gbk) {
        problem_ = "以UTF-8字节顺序标记开头，不是GBK文本。";
        out.clear();
        return;
      }
      text.remove_prefix(kUtf8Bom.size());
    }
  }
  size_t bad;
  if (encoding_ == TextEncoding::Utf8) {
    out.assign(text);
    bad = ValidUtf8Length(text);
  } else {
    out = platform::GbkToUtf8(text);
    bad = out.find(kReplacement);
  }
  const size_t nul = out.find('\0');
  if (nul < bad) {
    bad = nul;
    problem_ = "含有NUL字符，不是文本。";
  } else if (bad < out.size()) {
    problem_ = encoding_ == TextEncoding::Utf8 ? "不是有效的UTF-8文本。"
               : auto_                         ? "既不是有效的UTF-8文本，也不是有效的GBK文本。"
                                               : "不是有效的GBK文本。";
  } else {
    return;
  }
  out.resize(StartOfLine(out, bad));
}

bool TextDecoder::Next(std::string& out) {
  std::string piece;
  while (problem_.empty() && ReadPiece(piece)) {
    Decode(piece, out);
    if (!out.empty()) return true;
  }
  out.clear();
  return false;
}

}  // namespace kq::host
