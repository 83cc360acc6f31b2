#include "host/debugger.h"

#include <cstdio>
#include <filesystem>

#include "host/calendar.h"
#include "kq/base/file_system.h"

namespace kq::host {

void Debugger::EnterMethod(const std::string& name, const std::string& text) {
  if (enabled_) Write("ENTER", name, text);
}

void Debugger::LeaveMethod(const std::string& name, const std::string& text) {
  if (enabled_) Write("LEAVE", name, text);
}

void Debugger::Message(const std::string& text, const std::string& detail, int32_t) {
  if (enabled_) Write("INFO ", text, detail);
}

void Debugger::ErrorA(const std::string& text, const std::string& detail, int32_t) {
  Write("ERROR", text, detail);
}

void Debugger::ErrorW(const std::string& text, const std::string& detail, int32_t) {
  Write("ERROR", text, detail);
}

void Debugger::Write(const char* kind, const std::string& text, const std::string& detail) {
  // The log cannot grow without bound: past kMaxLogBytes it becomes
  // "kq.log.1" (replacing the one before) and a new one begins.
  std::error_code ec;
  if (std::filesystem::file_size(path_, ec) >= kMaxLogBytes && !ec) {
    // A rotation that fails keeps writing to the full log.
    static_cast<void>(Files().Rename(path_, path_ + ".1"));
  }
  // Appended per entry (the file made 0600) so that it is complete at every
  // moment; a missing working folder costs nothing but the entry, and a
  // failed write is not reported anywhere (the log is where it would go).
  std::string line = DateTimeText(Now()) + " " + kind + " " + text;
  if (!detail.empty()) line += " | " + detail;
  line += "\n";
  static_cast<void>(Files().AppendFile(path_, line));
}

}  // namespace kq::host
