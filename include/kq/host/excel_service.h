// IExcelService: the host's spreadsheets (the export work adds its operations).
#pragma once

#include "kq/com.h"

namespace kq {

struct IExcelService : IUnknown {
  using Base = IUnknown;
  static constexpr Guid IID = {0x8D4BAE55, 0x7F60, 0x4182, {0xC3, 0xD4, 0xE5, 0xF6, 0x07, 0x18, 0x29, 0x3A}};
};

}  // namespace kq
