#include "kq/base/date_parse.h"

#include <string_view>
#include <vector>

#include "kq/base/format.h"
#include "kq/errors.h"
#include "kq/base/error_log.h"

namespace kq {
namespace {

// Three date settings take part in a conversion: the process's, the
// module-wide ones and the user's default locale. On this platform the process
// and the locale both use the ISO form "yyyy-mm-dd[ hh:nn[:ss]]" with "-" and
// ":", which is also what the module-wide settings (short date "yyyy-m-d",
// year, month, day order) accept. So the three conversions are one:
// TryConvert below.
constexpr const char* kLocaleShortDateFormat = "yyyy-MM-dd";

struct Scanner {
  std::string_view s;
  size_t pos = 0;

  void SkipBlanks() {
    while (pos < s.size() && s[pos] == ' ') ++pos;
  }
  bool AtEnd() const { return pos >= s.size(); }
  bool Char(char c) {
    if (pos < s.size() && s[pos] == c) {
      ++pos;
      return true;
    }
    return false;
  }
  // A number of minDigits to maxDigits digits.
  bool Number(int minDigits, int maxDigits, int& value) {
    int n = 0;
    value = 0;
    while (pos < s.size() && s[pos] >= '0' && s[pos] <= '9' && n < maxDigits) {
      value = value * 10 + (s[pos] - '0');
      ++pos;
      ++n;
    }
    return n >= minDigits && !(pos < s.size() && s[pos] >= '0' && s[pos] <= '9');
  }
};

// "yyyy-m-d": four-digit year, then month and day of one or two digits.
bool ScanDate(Scanner& sc, DateTime& date) {
  int y = 0, m = 0, d = 0;
  if (!(sc.Number(4, 4, y) && sc.Char('-') && sc.Number(1, 2, m) && sc.Char('-') && sc.Number(1, 2, d))) return false;
  if (y < 1 || m < 1 || m > 12 || d < 1 || d > DaysInMonth(y, m)) return false;
  date = EncodeDate(y, m, d);
  return true;
}

// "h:n" or "h:n:s", each part of one or two digits.
bool ScanTime(Scanner& sc, DateTime& time) {
  int h = 0, n = 0, s = 0;
  if (!(sc.Number(1, 2, h) && sc.Char(':') && sc.Number(1, 2, n))) return false;
  if (sc.Char(':') && !sc.Number(1, 2, s)) return false;
  if (h > 23 || n > 59 || s > 59) return false;
  time = EncodeTime(h, n, s);
  return true;
}

// A date, a date and a time, or a time alone (on day 0).
bool TryConvert(std::string_view s, DateTime& out) {
  Scanner sc{s};
  sc.SkipBlanks();
  DateTime date = 0, time = 0;
  if (ScanDate(sc, date)) {
    sc.SkipBlanks();
    if (!sc.AtEnd()) {
      if (!ScanTime(sc, time)) return false;
      sc.SkipBlanks();
      if (!sc.AtEnd()) return false;
    }
    // Before 1899-12-30 the day count is negative and the time runs backwards.
    out = date < 0 ? date - time : date + time;
    return true;
  }
  sc.pos = 0;
  sc.SkipBlanks();
  if (!ScanTime(sc, time)) return false;
  sc.SkipBlanks();
  if (!sc.AtEnd()) return false;
  out = time;
  return true;
}

// The characters of a UTF-8 text, each as its own byte sequence.
std::vector<std::string_view> Characters(std::string_view s) {
  std::vector<std::string_view> chars;
  for (size_t i = 0; i < s.size();) {
    const unsigned char c = static_cast<unsigned char>(s[i]);
    size_t n = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xE ? 3 : (c >> 3) == 0x1E ? 4 : 1;
    if (i + n > s.size()) n = 1;
    chars.push_back(s.substr(i, n));
    i += n;
  }
  return chars;
}

bool IsTrimmed(std::string_view ch) { return ch.size() == 1 && static_cast<unsigned char>(ch[0]) <= ' '; }

// Rewrites the usual ways of writing a date into "yyyy-mm-dd" shape, then
// keeps spaces, digits, ":" and the first two "-".
std::string Normalise(const std::string& s) {
  std::vector<std::string_view> chars = Characters(s);
  std::vector<std::string_view> work;
  bool hasSeparator = false;
  for (std::string_view ch : chars)
    if (ch == "-" || ch == "/" || ch == ".") hasSeparator = true;

  if (chars.size() == 8 && !hasSeparator) {
    for (size_t i = 0; i < 8; ++i) {
      if (i == 4 || i == 6) work.push_back("-");
      work.push_back(chars[i]);
    }
  } else {
    size_t first = 0, last = chars.size();
    while (first < last && IsTrimmed(chars[first])) ++first;
    while (last > first && IsTrimmed(chars[last - 1])) --last;
    for (size_t i = first; i < last; ++i) {
      std::string_view ch = chars[i];
      if (ch == "." || ch == "/" || ch == "年" || ch == "月") ch = "-";
      if (ch == "日") continue;
      work.push_back(ch);
    }
  }

  std::string out;
  int dashes = 0;
  for (std::string_view ch : work) {
    if (ch.size() != 1) continue;
    const char c = ch[0];
    if (c == '-') {
      if (++dashes <= 2) out += c;
    } else if (c == ' ' || c == ':' || (c >= '0' && c <= '9')) {
      out += c;
    }
  }
  return out;
}

}  // namespace

DateTime ParseDateTime(const std::string& s) {
  DateTime value = 0;
  if (TryConvert(s, value)) return value;
  const std::string normalised = Normalise(s);
  if (TryConvert(normalised, value)) return value;
  ReportError(Format("%s转为日期失败，当前日期格式：%s", normalised.c_str(), kLocaleShortDateFormat));
  throw ConvertError(Format("'%s' is not a valid date and time", normalised.c_str()));
}

DateTime ParseDateTimeDef(const std::string& s, DateTime def) {
  DateTime value = 0;
  if (TryConvert(s, value)) return value;
  if (TryConvert(Normalise(s), value)) return value;
  return def;
}

}  // namespace kq
