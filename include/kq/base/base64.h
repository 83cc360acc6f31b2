// Base64 with the standard alphabet and "=" fill, no line breaks: one
// implementation for the module (the envelope), the host (reply files) and
// the bureau.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#pragma GCC visibility push(default)

namespace kq {

std::string Base64Encode(std::string_view bytes);
// The bytes, or nothing when the text is not Base64 (a character outside the
// alphabet, a length that is not a multiple of four, fill in the middle).
// ASCII whitespace is skipped.
std::optional<std::string> Base64Decode(std::string_view text);

// The same decoding for a text that arrives in pieces: each piece's bytes
// are appended to out as soon as a group of four characters is complete.
class Base64Decoder {
 public:
  // False once the text so far is not Base64 (nothing more is appended).
  bool Add(std::string_view piece, std::string& out);
  // False when the text ended inside a group or was not Base64.
  bool Finish() const { return ok_ && count_ == 0; }

 private:
  char group_[4] = {};
  int count_ = 0;     // characters of the current group
  bool filled_ = false;  // a group with "=" fill was the last
  bool ok_ = true;
};

}  // namespace kq

#pragma GCC visibility pop
