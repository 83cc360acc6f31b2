// IExportInfo: what the payment manager's export is asked to write: the
// kind of list ("JKMX", "LSCX_PC", "LSCX_MX"), the list itself and the
// file name. The caller makes it (the host offers one, host/export_info.h).
#pragma once

#include <string>

#include "kq/business_object.h"

namespace kq {

struct IExportInfo : IBusinessObject {
  using Base = IBusinessObject;
  static constexpr Guid IID = {0x5D2A7C10, 0x8E4B, 0x4A61, {0xB3, 0x0C, 0x2F, 0x6E, 0x91, 0x47, 0xD8, 0x05}};
  virtual std::string GetKind() = 0;        // 19
  virtual Ref<IUnknown> GetDataSet() = 0;   // 20: null when none
  virtual std::string GetFileName() = 0;    // 21
};

}  // namespace kq
