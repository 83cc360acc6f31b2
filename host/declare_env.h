// IDeclareEnv: the sequence identifier of the submission envelope.
#pragma once

#include <string>

#include "kq/host/environment.h"

namespace kq::host {

class DeclareEnv : public RefCounted<IDeclareEnv> {
 public:
  DeclareEnv() = default;
  std::string GetSequenceId() override { return sequenceId_; }
  void SetSequenceId(const std::string& id) override { sequenceId_ = id; }

 private:
  std::string sequenceId_;
};

}  // namespace kq::host
