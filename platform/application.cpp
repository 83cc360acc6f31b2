/*
 * Holds the process-wide window handle and message hook in two atomics, so threads can set and
 * read them without a lock.
 */
#include "platform/application.h"

#include <atomic>

namespace kq::platform {
namespace {

std::atomic<WindowHandle> g_handle{0};
std::atomic<ProcessMessagesHook> g_hook{nullptr};

}  // namespace

WindowHandle GetAppHandle() { return g_handle.load(); }
void SetAppHandle(WindowHandle handle) { g_handle.store(handle); }
void SetProcessMessagesHook(ProcessMessagesHook hook) { g_hook.store(hook); }

void ProcessMessages() {
  // The hook is loaded once into a local, so the pointer tested is the one called even if another
  // thread replaces it in between.
  if (ProcessMessagesHook hook = g_hook.load()) hook();
}

}  // namespace kq::platform
