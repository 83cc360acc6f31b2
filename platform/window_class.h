// The process-wide table of registered window classes: a name and the address
// that a real window class holds as its window procedure. The host publishes
// its two-entry table this way; the module looks it up when it loads.
#pragma once

#include <string>

#define KQ_PLATFORM_API __attribute__((visibility("default")))

namespace kq::platform {

// Registers (or replaces) the class; false for an empty name.
[[nodiscard]] KQ_PLATFORM_API bool RegisterWindowClass(const std::string& name, void* address);
KQ_PLATFORM_API bool UnregisterWindowClass(const std::string& name);
// The address of a registered class, or null.
KQ_PLATFORM_API void* FindWindowClass(const std::string& name);

}  // namespace kq::platform
