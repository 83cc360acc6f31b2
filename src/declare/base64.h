// Base64 with the standard alphabet and "=" fill, without line breaks.
#pragma once

#include <string>
#include <string_view>

namespace kq {

std::string Base64Encode(std::string_view bytes);

}  // namespace kq
