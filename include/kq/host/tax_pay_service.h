// ITaxPayG3Manager: the host's generic payment service (the payment work adds
// its operations; the payment manager's interface repeats them in order).
#pragma once

#include "kq/com.h"

namespace kq {

struct ITaxPayG3Manager : IUnknown {
  using Base = IUnknown;
  static constexpr Guid IID = {0xAC8AA490, 0x78C3, 0x457F, {0xAE, 0x75, 0x09, 0xC6, 0x47, 0xDC, 0x00, 0x62}};
};

}  // namespace kq
