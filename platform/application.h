// The application object: its window handle and the host's "process pending
// messages" hook. One per process.
#pragma once

#include <cstdint>

#include "platform/window_class.h"

namespace kq::platform {

using WindowHandle = uint32_t;
using ProcessMessagesHook = void (*)();

KQ_PLATFORM_API WindowHandle GetAppHandle();
KQ_PLATFORM_API void SetAppHandle(WindowHandle handle);
KQ_PLATFORM_API void SetProcessMessagesHook(ProcessMessagesHook hook);
// Runs the hook when one is installed.
KQ_PLATFORM_API void ProcessMessages();

}  // namespace kq::platform
