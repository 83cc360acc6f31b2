#include "host/period_vars.h"

#include "host/calendar.h"

namespace kq::host {
namespace {

bool IsMonth(const std::string& text) {
  int y = 0, m = 0;
  return text.size() == 6 && ParseMonth(text, y, m);
}

}  // namespace

std::string PeriodVars::CurrentTaxMonth() {
  if (IsMonth(configured_)) return configured_;
  if (agent_) {
    std::string month = agent_->Attribute("DQSSYF");
    if (IsMonth(month)) return month;
  }
  return CurrentMonth();
}

std::string PeriodVars::LimitMonth() { return NextMonth(CurrentTaxMonth()); }

}  // namespace kq::host
