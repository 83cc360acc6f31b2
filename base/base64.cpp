/*
 * Turns bytes into Base64 text, and turns text back through a decoder that takes its input in
 * pieces. Decoding a whole text is one Add followed by Finish on a fresh decoder, so both routes
 * follow the same rules. Between pieces the decoder carries an unfinished group of up to three
 * characters, and a failure or a closing fill stays in force for later pieces.
 */
#include "kq/base/base64.h"

#include <array>
#include <cstdint>

namespace kq {
namespace {

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// -1 marks a character outside the alphabet, '=' included, which is how misplaced fill gets
// refused.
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
    // One byte left over, such as "A" (0x41), gives v = 0x410000 and the text "QQ==".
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
  std::string out;
  out.reserve(text.size() / 4 * 3);
  Base64Decoder decoder;
  if (!decoder.Add(text, out) || !decoder.Finish()) return std::nullopt;
  return out;
}

// When this returns false, out may already hold the bytes of earlier groups.
bool Base64Decoder::Add(std::string_view piece, std::string& out) {
  for (char c : piece) {
    if (!ok_) return false;
    if (IsSpace(c)) continue;
    // Nothing may follow a group with fill.
    if (filled_) return ok_ = false;
    group_[count_++] = c;
    if (count_ < 4) continue;
    count_ = 0;
    // Fill is "xx==" or "xxx=".
    const int fill = group_[3] != '=' ? 0 : group_[2] == '=' ? 2 : 1;
    uint32_t v = 0;
    for (int k = 0; k < 4; ++k) {
      // Only the closing places count as zero bits: "x===" has fill 2, so its second character is
      // still looked up and fails.
      const int8_t d = k >= 4 - fill ? 0 : kDecode[static_cast<unsigned char>(group_[k])];
      if (d < 0) return ok_ = false;
      v = (v << 6) | uint32_t(d);
    }
    out += char(v >> 16);
    if (fill < 2) out += char((v >> 8) & 0xFF);
    if (fill < 1) out += char(v & 0xFF);
    filled_ = fill > 0;
  }
  return ok_;
}

}  // namespace kq
