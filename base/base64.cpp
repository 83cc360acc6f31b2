#include "kq/base/base64.h"

#include <array>
#include <cstdint>

namespace kq {
namespace {

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

constexpr std::array<int8_t, 256> DecodeTable() {
  std::array<int8_t, 256> table{};
  for (auto& v : table) v = -1;
  for (int i = 0; i < 64; ++i) table[static_cast<unsigned char>(kAlphabet[i])] = static_cast<int8_t>(i);
  return table;
}
constexpr std::array<int8_t, 256> kDecode = DecodeTable();

bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

}  // namespace

std::string Base64Encode(std::string_view bytes) {
  std::string out;
  out.reserve((bytes.size() + 2) / 3 * 4);
  size_t i = 0;
  for (; i + 3 <= bytes.size(); i += 3) {
    uint32_t v = (uint8_t(bytes[i]) << 16) | (uint8_t(bytes[i + 1]) << 8) | uint8_t(bytes[i + 2]);
    out += kAlphabet[v >> 18];
    out += kAlphabet[(v >> 12) & 63];
    out += kAlphabet[(v >> 6) & 63];
    out += kAlphabet[v & 63];
  }
  if (size_t rest = bytes.size() - i; rest > 0) {
    uint32_t v = uint8_t(bytes[i]) << 16;
    if (rest == 2) v |= uint8_t(bytes[i + 1]) << 8;
    out += kAlphabet[v >> 18];
    out += kAlphabet[(v >> 12) & 63];
    out += rest == 2 ? kAlphabet[(v >> 6) & 63] : '=';
    out += '=';
  }
  return out;
}

std::optional<std::string> Base64Decode(std::string_view text) {
  std::string chars;
  chars.reserve(text.size());
  for (char c : text)
    if (!IsSpace(c)) chars += c;
  if (chars.size() % 4 != 0) return std::nullopt;
  size_t fill = 0;
  while (fill < 2 && fill < chars.size() && chars[chars.size() - 1 - fill] == '=') ++fill;
  std::string out;
  out.reserve(chars.size() / 4 * 3);
  for (size_t i = 0; i < chars.size(); i += 4) {
    uint32_t group = 0;
    for (size_t k = 0; k < 4; ++k) {
      char c = chars[i + k];
      int8_t v = (c == '=' && i + k >= chars.size() - fill) ? 0 : kDecode[static_cast<unsigned char>(c)];
      if (v < 0) return std::nullopt;
      group = (group << 6) | uint32_t(v);
    }
    out += char(group >> 16);
    size_t keep = i + 4 == chars.size() ? 2 - fill : 2;
    if (keep >= 1) out += char((group >> 8) & 0xFF);
    if (keep >= 2) out += char(group & 0xFF);
  }
  return out;
}

}  // namespace kq
