// IDebugger: the host's log.
#pragma once

#include <string>

#include "kq/com.h"

namespace kq {

// Records method entry and exit, messages and errors; none of these calls returns a result, so a
// caller cannot tell from one whether its entry was stored.
struct IDebugger : IUnknown {
  using Base = IUnknown;
  static constexpr Guid IID = {0x4D2A6B10, 0x7E3F, 0x4A5B, {0x8C, 0x9D, 0x0E, 0x1F, 0x2A, 0x3B, 0x4C, 0x5D}};
  virtual bool IsActive() = 0;                                                            // 3
  // Returns no token to close the entry with, so the caller itself must reach LeaveMethod, on
  // early returns too.
  virtual void EnterMethod(const std::string& name, const std::string& text) = 0;        // 4
  virtual void LeaveMethod(const std::string& name, const std::string& text) = 0;        // 5
  virtual void Message(const std::string& text, const std::string& detail, int32_t level) = 0;  // 6
  // 7 and 8: the narrow- and wide-text forms of an error entry.
  virtual void ErrorA(const std::string& text, const std::string& detail, int32_t level) = 0;
  virtual void ErrorW(const std::string& text, const std::string& detail, int32_t level) = 0;
};

}  // namespace kq
