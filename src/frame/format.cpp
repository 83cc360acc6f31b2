/*
 * Formats in two passes: the first measures the text, the second writes it into a string of that
 * size.
 */
#include "src/frame/format.h"

#include <cstdarg>
#include <cstdio>

namespace kq {

std::string Format(const char* fmt, ...) {
  va_list args;
  va_start(args, fmt);
  // A va_list is used up by one vsnprintf, so the measuring pass gets a copy.
  va_list copy;
  va_copy(copy, args);
  int n = std::vsnprintf(nullptr, 0, fmt, copy);
  va_end(copy);
  std::string out;
  if (n > 0) {
    out.resize(static_cast<size_t>(n));
    std::vsnprintf(out.data(), out.size() + 1, fmt, args);
  }
  va_end(args);
  return out;
}

}  // namespace kq
