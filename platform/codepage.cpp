#include "platform/codepage.h"

#include <iconv.h>

#include <cerrno>
#include <cstdint>
#include <stdexcept>

namespace kq::platform {
namespace {

// Decodes one UTF-8 sequence at s[i]; returns its length (1 for a bad byte).
size_t Utf8SequenceLength(const std::string& s, size_t i) {
  unsigned char c = static_cast<unsigned char>(s[i]);
  size_t n = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xE ? 3 : (c >> 3) == 0x1E ? 4 : 1;
  if (i + n > s.size()) return 1;
  for (size_t k = 1; k < n; ++k)
    if ((static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80) return 1;
  return n;
}

class Converter {
 public:
  Converter(const char* to, const char* from) : cd_(iconv_open(to, from)) {
    if (cd_ == reinterpret_cast<iconv_t>(-1)) throw std::runtime_error("iconv_open failed");
  }
  ~Converter() { iconv_close(cd_); }
  // Converts one piece; false when iconv refuses it.
  bool Convert(const char* in, size_t len, std::string& out) {
    iconv(cd_, nullptr, nullptr, nullptr, nullptr);
    char buf[64];
    char* src = const_cast<char*>(in);
    size_t left = len;
    std::string piece;
    while (left > 0) {
      char* dst = buf;
      size_t room = sizeof buf;
      size_t r = iconv(cd_, &src, &left, &dst, &room);
      piece.append(buf, static_cast<size_t>(dst - buf));
      if (r == static_cast<size_t>(-1) && errno != E2BIG) return false;
    }
    out += piece;
    return true;
  }

 private:
  iconv_t cd_;
};

}  // namespace

std::string Utf8ToGbk(const std::string& utf8, bool* lossy) {
  Converter conv("GBK", "UTF-8");
  std::string out;
  bool lost = false;
  // Character by character, so one that GBK cannot hold becomes '?'.
  for (size_t i = 0; i < utf8.size();) {
    size_t n = Utf8SequenceLength(utf8, i);
    if (static_cast<unsigned char>(utf8[i]) < 0x80) {
      out += utf8[i];
    } else if (!conv.Convert(utf8.data() + i, n, out)) {
      out += '?';
      lost = true;
    }
    i += n;
  }
  if (lossy) *lossy = lost;
  return out;
}

// What iconv makes of each pair of bytes from a lead byte of 0x80 on,
// converted alone: up to six bytes of UTF-8 (a character, or 0x80's
// character and the next one's), none when it refuses the pair. Made once,
// so that a text is decoded by looking its pairs up.
struct GbkPairs {
  static constexpr size_t kCount = 0x80 * 0x100;
  uint8_t length[kCount] = {};
  char bytes[kCount][6] = {};

  GbkPairs() {
    Converter conv("UTF-8", "GBK");
    for (size_t i = 0; i < kCount; ++i) {
      const char pair[2] = {static_cast<char>(0x80 + (i >> 8)), static_cast<char>(i & 0xFF)};
      std::string out;
      if (conv.Convert(pair, 2, out) && !out.empty() && out.size() <= sizeof bytes[0]) {
        length[i] = static_cast<uint8_t>(out.size());
        out.copy(bytes[i], out.size());
      }
    }
  }
};

std::string GbkToUtf8(std::string_view gbk) {
  static const GbkPairs table;
  const GbkPairs* const pairs = &table;
  std::string out;
  out.reserve(gbk.size() + gbk.size() / 2);
  for (size_t i = 0; i < gbk.size();) {
    const unsigned char c = static_cast<unsigned char>(gbk[i]);
    if (c < 0x80) {
      size_t end = i + 1;
      while (end < gbk.size() && static_cast<unsigned char>(gbk[end]) < 0x80) ++end;
      out.append(gbk.data() + i, end - i);
      i = end;
      continue;
    }
    const size_t pair = i + 1 < gbk.size() ? (c - 0x80u) << 8 | static_cast<unsigned char>(gbk[i + 1]) : 0;
    if (i + 1 < gbk.size() && pairs->length[pair] > 0) {
      out.append(pairs->bytes[pair], pairs->length[pair]);
      i += 2;
    } else {
      out += "\xEF\xBF\xBD";
      i += 1;
    }
  }
  return out;
}

bool FitsGbk(const std::string& utf8) {
  bool lossy = false;
  Utf8ToGbk(utf8, &lossy);
  return !lossy;
}

}  // namespace kq::platform
