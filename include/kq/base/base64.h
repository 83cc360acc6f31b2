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

}  // namespace kq

#pragma GCC visibility pop
