/*
 * Picks the current tax month from the first source whose text parses as a month, so an empty or
 * malformed one falls through to the next.
 */
#include "host/period_vars.h"

#include "host/calendar.h"
#include "kq/base/month.h"

namespace kq::host {
namespace {

bool IsMonth(const std::string& text) { return Month::Parse(text).has_value(); }

}  // namespace

std::string PeriodVars::CurrentTaxMonth() {
  if (IsMonth(configured_)) return configured_;
  if (agent_) {
    std::string month = agent_->Attribute("DQSSYF");
    if (IsMonth(month)) return month;
  }
  return Month::OfDate(Now()).Text();
}

std::string PeriodVars::LimitMonth() { return Month::Of(CurrentTaxMonth()).Next().Text(); }

}  // namespace kq::host
