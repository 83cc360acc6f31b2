// Text to date conversions with the module-wide date settings (separator "-",
// time separator ":", short date "yyyy-m-d", long date "yyyy-mm-dd", short
// time "hh:nn:ss", no morning/afternoon markers).
#pragma once

#include <string>

#include "kq/datetime.h"

#pragma GCC visibility push(default)

namespace kq {

// Raises kq::ConvertError (after logging) when S is no date in any form.
DateTime ParseDateTime(const std::string& s);
// Never raises nor logs: Default when S is no date.
DateTime ParseDateTimeDef(const std::string& s, DateTime def);

}  // namespace kq

#pragma GCC visibility pop
