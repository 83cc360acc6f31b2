// INetService: the link to the tax bureau.
#pragma once

#include "kq/host/net_service.h"

namespace kq::host {

class NetService : public RefCounted<INetService> {
 public:
  NetService() = default;
};

}  // namespace kq::host
