// The form of a request's serial: the bureau keeps a serial as the key of
// what it holds and lists it back, so it takes only a plain ASCII name.
#pragma once

#include <string>
#include <string_view>

namespace kq::bureau {

// The longest serial the bureau takes.
inline constexpr size_t kMaxSerialLength = 128;

// Empty when the serial is 1 to kMaxSerialLength letters, digits, '_', '-'
// or '.'; else why not (bytes that are not of that form are named by their
// hex value, so the reason itself is plain text).
std::string SerialFormProblem(std::string_view serial);

}  // namespace kq::bureau
