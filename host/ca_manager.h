// ICAManager: the certificate manager's counter and flag, set around network
// declaration and payment.
#pragma once

#include "kq/host/environment.h"

namespace kq::host {

class CAManager : public RefCounted<ICAManager> {
 public:
  CAManager() = default;
  int32_t GetCounter() override { return counter_; }
  void SetCounter(int32_t value) override { counter_ = value; }
  void SetFlag(bool value) override { flag_ = value; }
  bool flag() const { return flag_; }

 private:
  int32_t counter_ = 0;
  bool flag_ = false;
};

}  // namespace kq::host
