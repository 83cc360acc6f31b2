// IKjywrInfo: the current withholding agent. IPeriodVars: the current period.
#pragma once

#include <string>

#include "kq/com.h"

namespace kq {

struct IKjywrInfo : IUnknown {
  using Base = IUnknown;
  static constexpr Guid IID = {0x5A1E7B22, 0x4C3D, 0x4E5F, {0x90, 0xA1, 0xB2, 0xC3, 0xD4, 0xE5, 0xF6, 0x07}};
  // The registration attributes that the declaration files carry (slots 21,
  // 23, 25, 27, 28, 32, 36, 40, 42, 45, 46, 47) and the department mode
  // (121 to 124) take their places here as the declaration work uses them.
  virtual int32_t KJYWRID() = 0;                    // 24
  virtual std::string RegistrationSeq() = 0;        // 30: registration sequence number
  virtual std::string NSRSBH() = 0;                 // 33: taxpayer identification number
  virtual std::string SWDJZH() = 0;                 // 34: tax registration number
  virtual std::string Name() = 0;                   // 41
};

struct IPeriodVars : IUnknown {
  using Base = IUnknown;
  static constexpr Guid IID = {0x5A1E7B23, 0x4C3D, 0x4E5F, {0x90, 0xA1, 0xB2, 0xC3, 0xD4, 0xE5, 0xF6, 0x07}};
  virtual std::string CurrentTaxMonth() = 0;        // 10: "yyyymm"
  virtual std::string CurrentWithholdMonth() = 0;   // 11: the latest declarable month
  virtual std::string LimitMonth() = 0;             // 12: the limit month of declaration
};

}  // namespace kq
