#include "host/debugger.h"

#include <cstdio>
#include <filesystem>

#include "host/calendar.h"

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
  if (std::filesystem::file_size(path_, ec) >= kMaxLogBytes && !ec)
    std::filesystem::rename(path_, path_ + ".1", ec);
  // Opened per entry so that the file is complete at every moment and a
  // missing working folder costs nothing but the entry.
  std::FILE* f = std::fopen(path_.c_str(), "ab");
  if (!f) return;
  std::string line = DateTimeText(Now()) + " " + kind + " " + text;
  if (!detail.empty()) line += " | " + detail;
  line += "\n";
  std::fwrite(line.data(), 1, line.size(), f);
  std::fclose(f);
}

}  // namespace kq::host
