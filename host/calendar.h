// The host's clock, over the dates of kq/datetime.h (months are kq/base/month.h).
#pragma once

#include <string>

#include "kq/datetime.h"

namespace kq::host {

// The local date and time now.
DateTime Now();
// "yyyy-mm-dd hh:nn:ss", or without separators "yyyymmddhhnnss".
std::string DateTimeText(DateTime date, bool compact = false);

}  // namespace kq::host
