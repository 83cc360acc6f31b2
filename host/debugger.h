// The host's log: the file "kq.log" in the working folder. Entries, exits and
// messages are written only when the log is enabled; errors always. Past
// kMaxLogBytes the file is rotated to "kq.log.1".
#pragma once

#include <string>

#include "kq/host/debugger.h"

namespace kq::host {

class Debugger : public RefCounted<IDebugger> {
 public:
  Debugger(std::string path, bool enabled) : path_(std::move(path)), enabled_(enabled) {}

  bool IsActive() override { return enabled_; }
  void EnterMethod(const std::string& name, const std::string& text) override;
  void LeaveMethod(const std::string& name, const std::string& text) override;
  void Message(const std::string& text, const std::string& detail, int32_t level) override;
  void ErrorA(const std::string& text, const std::string& detail, int32_t level) override;
  void ErrorW(const std::string& text, const std::string& detail, int32_t level) override;

  const std::string& path() const { return path_; }
  static constexpr uintmax_t kMaxLogBytes = 4 * 1024 * 1024;

 private:
  void Write(const char* kind, const std::string& text, const std::string& detail);

  std::string path_;
  bool enabled_;
};

}  // namespace kq::host
