// IPeriodVars: the current tax month and the declaration months around it.
#pragma once

#include <string>

#include "host/agent.h"
#include "kq/host/agent.h"

namespace kq::host {

class PeriodVars : public RefCounted<IPeriodVars> {
 public:
  // configured: HostConfig::currentMonth (may be empty).
  PeriodVars(std::string configured, Ref<Agent> agent)
      : configured_(std::move(configured)), agent_(std::move(agent)) {}

  // The configured month, else the agent row's DQSSYF, else today's month.
  std::string CurrentTaxMonth() override;
  // The current month is declarable.
  std::string CurrentWithholdMonth() override { return CurrentTaxMonth(); }
  // The month after the current one.
  std::string LimitMonth() override;

 private:
  std::string configured_;
  Ref<Agent> agent_;
};

}  // namespace kq::host
