// IAppEnvironment, ISysConfig, IDeclareEnv, ICAManager.
#pragma once

#include <string>

#include "kq/com.h"

namespace kq {

// Gives read access to the host's folders and settings, and lets callers read and change a
// sequence id and a counter. The numbers beside the methods do not set the call slots: those
// follow declaration order, so moving or inserting a method breaks callers built against the old
// order.
struct IAppEnvironment : IUnknown {
  using Base = IUnknown;
  static constexpr Guid IID = {0x6B2F8C33, 0x5D4E, 0x4F60, {0xA1, 0xB2, 0xC3, 0xD4, 0xE5, 0xF6, 0x07, 0x18}};
  // The separator is already there, so a file name is appended directly: "C:\work\" plus "a.xml"
  // gives "C:\work\a.xml".
  virtual std::string WorkDir() = 0;                // 12: working and exchange folder, trailing separator
  virtual std::string ProductVersion() = 0;         // 18
  virtual std::string ReportTemplateDir() = 0;      // 24: trailing separator
  virtual std::string ExcelTemplateDir() = 0;       // 25: trailing separator
};

struct ISysConfig : IUnknown {
  using Base = IUnknown;
  static constexpr Guid IID = {0x6B2F8C34, 0x5D4E, 0x4F60, {0xA1, 0xB2, 0xC3, 0xD4, 0xE5, 0xF6, 0x07, 0x18}};
  virtual std::string DeclareChannelId() = 0;       // 24
  virtual std::string DeclareTransactionId() = 0;   // 25
  virtual std::string InvalidateChannelId() = 0;    // 76
  virtual std::string InvalidateTransactionId() = 0;  // 77
  // A named setting of the host (built-in keys and passwords live here).
  virtual std::string Setting(const std::string& name, const std::string& fallback) = 0;
};

struct IDeclareEnv : IUnknown {
  using Base = IUnknown;
  static constexpr Guid IID = {0x6B2F8C35, 0x5D4E, 0x4F60, {0xA1, 0xB2, 0xC3, 0xD4, 0xE5, 0xF6, 0x07, 0x18}};
  virtual std::string GetSequenceId() = 0;                  // 87
  virtual void SetSequenceId(const std::string& id) = 0;    // 88
};

struct ICAManager : IUnknown {
  using Base = IUnknown;
  static constexpr Guid IID = {0x6B2F8C36, 0x5D4E, 0x4F60, {0xA1, 0xB2, 0xC3, 0xD4, 0xE5, 0xF6, 0x07, 0x18}};
  // Counting up takes two calls, a read of 4 and then SetCounter(5), so callers that may overlap
  // need their own ordering.
  virtual int32_t GetCounter() = 0;           // 10
  virtual void SetCounter(int32_t value) = 0; // 11
  virtual void SetFlag(bool value) = 0;       // 13
};

}  // namespace kq
