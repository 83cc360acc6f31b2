#include "platform/codepage.h"

#include <iconv.h>

#include <cerrno>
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

std::string GbkToUtf8(const std::string& gbk) {
  Converter conv("UTF-8", "GBK");
  std::string out;
  for (size_t i = 0; i < gbk.size();) {
    unsigned char c = static_cast<unsigned char>(gbk[i]);
    if (c < 0x80) {
      out += gbk[i++];
      continue;
    }
    size_t n = (i + 1 < gbk.size()) ? 2 : 1;
    if (n == 1 || !conv.Convert(gbk.data() + i, 2, out)) {
      out += "\xEF\xBF\xBD";
      i += 1;
    } else {
      i += 2;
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
