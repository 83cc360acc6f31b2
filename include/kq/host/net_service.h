// INetService: the link to the tax bureau (the submission work adds its operations).
#pragma once

#include "kq/com.h"

namespace kq {

struct INetService : IUnknown {
  using Base = IUnknown;
  static constexpr Guid IID = {0x9E5CBF66, 0x8071, 0x4293, {0xD4, 0xE5, 0xF6, 0x07, 0x18, 0x29, 0x3A, 0x4B}};
};

}  // namespace kq
