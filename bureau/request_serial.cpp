/*
 * Tests a serial's length before its bytes and reports just the first byte out of form, its
 * position counted from 1: "a b" gives 0x20 at 2.
 */
#include "bureau/request_serial.h"

#include <cstdio>

namespace kq::bureau {

std::string SerialFormProblem(std::string_view serial) {
  if (serial.empty()) return "the declaration request names no serial";
  if (serial.size() > kMaxSerialLength)
    return "the serial is " + std::to_string(serial.size()) + " characters long, more than " +
           std::to_string(kMaxSerialLength);
  for (size_t i = 0; i < serial.size(); ++i) {
    // Where char is signed, a byte such as 0xE4 would otherwise reach %02X as a negative int and
    // print as FFFFFFE4.
    const unsigned char c = static_cast<unsigned char>(serial[i]);
    const bool plain = (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_' ||
                       c == '-' || c == '.';
    if (!plain) {
      char hex[8];
      std::snprintf(hex, sizeof hex, "0x%02X", c);
      return "the serial holds the byte " + std::string(hex) + " at " + std::to_string(i + 1) +
             ": a serial is letters, digits, '_', '-' and '.'";
    }
  }
  return {};
}

}  // namespace kq::bureau
