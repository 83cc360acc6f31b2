#include "src/frame/log.h"

#include "kq/base/error_log.h"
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

// While the module is loaded, the shared base reports its errors to this
// log; at unload the sink it replaced comes back, unless another one took
// its place since.
struct BaseErrorLog {
  BaseErrorLog() : previous(SetErrorLogSink(&LogError)) {}
  ~BaseErrorLog() {
    ErrorLogSink mine = SetErrorLogSink(previous);
    if (mine != &LogError) SetErrorLogSink(mine);
  }
  ErrorLogSink previous;
};
const BaseErrorLog g_baseErrorLog;

thread_local LoggedErrors* g_capture = nullptr;

}  // namespace

LoggedErrors::LoggedErrors() : outer_(g_capture) { g_capture = this; }

LoggedErrors::~LoggedErrors() { g_capture = outer_; }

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
  try {
    if (g_capture) g_capture->last_ = message;
  } catch (...) {
  }
  WithLog([&](IDebugger& log) {
    if (!message.empty() && message[0] == '[')
      log.ErrorW(message, "", 0);
    else
      log.ErrorA(message, "", 0);
  });
}

}  // namespace kq
