// The reply file set of a payment request ("6043", "6044"): complete when it
// holds "SB_HEAD.xml" (the file name compared without regard to case) and at
// least one other file; the last other file is the data file.
#pragma once

#include <string>

#include "kq/host/net_service.h"

namespace kq::pay {

struct ReplyFiles {
  bool headed = false;
  int32_t count = 0;
  std::string dataFile;  // empty when every file is the head
  bool Complete() const { return headed && count >= 2; }
};

ReplyFiles ReplyOf(INetRequest* request);

// False for the network results that mean failure: -1, 8001, 9001, 9002, 9999.
bool Sent(int32_t netResult);

}  // namespace kq::pay
