/*
 * Makes the text pieces the message files are built from: settings, elements, escaped text,
 * numbers and dates. Shortest and OneDecimal work on Currency's raw integer, in ten-thousandths,
 * so no binary rounding enters their results. The functions keep no state of their own.
 */
#include "src/declare/taxml_text.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "kq/errors.h"
#include "kq/base/format.h"
#include "src/frame/services.h"

namespace kq {

std::string RequiredSetting(const std::string& name) {
  std::string value = SysConfig()->Setting(name, "");
  // A setting that is present but empty counts as missing.
  if (value.empty()) throw Error("缺少系统设置[" + name + "]。");
  return value;
}

std::string TaxMLNamespace() { return RequiredSetting("TaxMLNamespace"); }

std::string XsiNamespace() { return RequiredSetting("XsiNamespace"); }

std::string Elem(const char* name, const std::string& value) {
  std::string out;
  out.reserve(value.size() + 2 * std::char_traits<char>::length(name) + 5);
  out.append("<").append(name).append(">").append(value).append("</").append(name).append(">");
  return out;
}

std::string Escaped(const std::string& text) {
  // The host routine is called only if one of the five XML special characters occurs.
  for (char c : text)
    if (c == '&' || c == '<' || c == '>' || c == '"' || c == '\'') return BaseFuncs()->XmlEscape(text);
  return text;
}

std::string Trimmed(const std::string& text) {
  size_t b = 0, e = text.size();
  while (b < e && static_cast<unsigned char>(text[b]) <= ' ') ++b;
  while (e > b && static_cast<unsigned char>(text[e - 1]) <= ' ') --e;
  return text.substr(b, e - b);
}

std::string Shortest(Currency value) {
  const int64_t raw = value.raw;
  // Adding 1 before negating keeps the smallest int64 value from overflowing.
  const uint64_t magnitude = raw < 0 ? static_cast<uint64_t>(-(raw + 1)) + 1 : static_cast<uint64_t>(raw);
  std::string text = (raw < 0 ? "-" : "") + std::to_string(magnitude / 10000);
  uint64_t fraction = magnitude % 10000;
  if (fraction == 0) return text;
  int digits = 4;
  // digits shrinks with the fraction so that leading zeros survive: raw 10050 leaves 50, then 5
  // with three digits, giving "1.005".
  while (fraction % 10 == 0) {
    fraction /= 10;
    --digits;
  }
  char buf[8];
  std::snprintf(buf, sizeof buf, ".%0*llu", digits, static_cast<unsigned long long>(fraction));
  return text + buf;
}

std::string Shortest15(double value) {
  if (value == 0) return "0";
  char buf[40];
  std::snprintf(buf, sizeof buf, "%.15g", value);
  return buf;
}

std::string OneDecimal(Currency value) {
  const int64_t raw = value.raw;
  // Raw 12500 (1.25) gives 13 tenths, "1.3", and -12500 gives "-1.3"; -400 gives 0 tenths and so
  // "0.0" without a sign.
  const int64_t tenths = raw >= 0 ? (raw + 500) / 1000 : -((-raw + 500) / 1000);
  const int64_t magnitude = std::llabs(tenths);
  return Format("%s%lld.%lld", tenths < 0 ? "-" : "", static_cast<long long>(magnitude / 10),
                static_cast<long long>(magnitude % 10));
}

Currency RateFraction(Currency percent) { return Currency::FromDouble(percent.ToDouble() / 100.0); }

std::string DateText(DateTime d) { return FormatDateTime("yyyy-mm-dd", d); }

}  // namespace kq
