// Format: printf-style formatting into a std::string (UTF-8 texts as %s).
#pragma once

#include <string>

namespace kq {

std::string Format(const char* fmt, ...) __attribute__((format(printf, 1, 2)));

}  // namespace kq
