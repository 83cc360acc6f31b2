/*
 * Passes error messages to one process-wide sink; with no sink set they are dropped, and a sink's
 * exceptions are swallowed.
 */
#include "kq/base/error_log.h"

#include <atomic>

namespace kq {
namespace {

std::atomic<ErrorLogSink> g_sink{nullptr};

}  // namespace

ErrorLogSink SetErrorLogSink(ErrorLogSink sink) { return g_sink.exchange(sink); }

void ReportError(const std::string& message) {
  if (ErrorLogSink sink = g_sink.load()) {
    try {
      sink(message);
    } catch (...) {
    }
  }
}

}  // namespace kq
