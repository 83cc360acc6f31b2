// The host services that one tax calculation reaches, fetched anew at the
// start of every formula, and the storing rules of computed amounts.
#pragma once

#include <cmath>
#include <string>

#include "kq/currency.h"
#include "kq/errors.h"
#include "kq/host/base_funcs.h"
#include "kq/host/code_dict.h"

namespace kq {

// The mode text passed to the host's item tax.
inline const std::string kItemTaxMode = "1";

struct TaxServices {
  Ref<IJSGSCodeDict> tables;
  Ref<IBaseFuncs> funcs;
  Ref<IYXLZJZECodeDict> donation;

  static TaxServices Reach();

  // RoundTo(v, 2) of the host, stored.
  Currency Cents(Currency v) const { return Currency::FromDouble(funcs->RoundTo(v.ToDouble(), 2)); }
};

// A computed amount as stored: rounded to 0.0001, ties to even. A value that
// no amount can hold (a division by zero, an overflow) raises instead.
inline Currency Stored(double x) {
  constexpr double kLimit = 9.0e14;  // well inside the 64-bit count of ten-thousandths
  if (!std::isfinite(x) || std::fabs(x) > kLimit) ThrowAmountRange();
  return Currency::FromDouble(x);
}

// A negative amount becomes 0.
inline Currency Clamped(Currency v) { return v.raw < 0 ? Currency{} : v; }

}  // namespace kq
