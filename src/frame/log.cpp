#include "src/frame/log.h"

#include "kq/host/debugger.h"
#include "src/frame/services.h"

namespace kq {
namespace {

// The host log, reached anew on every call; null without a host.
Ref<IDebugger> Debugger() {
  if (!HostTablePresent()) return {};
  Ref<IServiceFactory> factory = ServiceFactory();
  return factory ? factory->GetDebugger() : Ref<IDebugger>();
}

// Runs write(log) when the host has a log; swallows whatever the log raises.
template <class F>
void WithLog(F&& write) {
  try {
    if (Ref<IDebugger> log = Debugger()) write(*log);
  } catch (...) {
  }
}

}  // namespace

void LogEnter(const std::string& method) {
  WithLog([&](IDebugger& log) {
    if (log.IsActive()) log.EnterMethod(method, "");
  });
}

void LogLeave(const std::string& method) {
  WithLog([&](IDebugger& log) {
    if (log.IsActive()) log.LeaveMethod(method, "");
  });
}

void LogFailure(const std::string& message) {
  WithLog([&](IDebugger& log) {
    if (log.IsActive()) log.Message(message, "", 0);
  });
}

void LogError(const std::string& message) {
  WithLog([&](IDebugger& log) {
    if (!message.empty() && message[0] == '[')
      log.ErrorW(message, "", 0);
    else
      log.ErrorA(message, "", 0);
  });
}

}  // namespace kq
