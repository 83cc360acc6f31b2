// IUIService: data-change notifications and report output.
#pragma once

#include <string>

#include "kq/com.h"

namespace kq {

struct IBusinessObject;

struct IUIService : IUnknown {
  using Base = IUnknown;
  static constexpr Guid IID = {0x7C3A9D44, 0x6E5F, 0x4071, {0xB2, 0xC3, 0xD4, 0xE5, 0xF6, 0x07, 0x18, 0x29}};
  // 68: report output (the print work fixes its arguments).
  // 111: a table changed.
  virtual void NotifyDataChanged(const std::string& table, const std::string& registrationSeq,
                                 const std::string& month, const std::string& keyName,
                                 const std::string& taxRegistrationNo, int32_t kjywrid) = 0;
};

}  // namespace kq
