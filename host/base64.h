// Base64 with the standard alphabet and "=" fill, no line breaks.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace kq::host {

std::string Base64Encode(std::string_view bytes);
// The bytes, or nothing when the text is not Base64 (a character outside the
// alphabet, a length that is not a multiple of four, fill in the middle).
// ASCII whitespace is skipped.
std::optional<std::string> Base64Decode(std::string_view text);

}  // namespace kq::host
