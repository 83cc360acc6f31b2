// IJSGSCodeDict: bracket lookups and the tax of an income item by the tax
// tables of the month. Called for every computed row, so nothing here
// allocates.
#pragma once

#include <memory>

#include "host/dictionaries.h"
#include "kq/host/code_dict.h"

namespace kq::host {

class TaxTableDict : public RefCounted<IJSGSCodeDict> {
 public:
  explicit TaxTableDict(std::shared_ptr<const HostDictionaries> dicts) : dicts_(std::move(dicts)) {}

  // "Not exceeding" bounds: an amount equal to a bound takes that bracket;
  // above the last bound the top bracket. False (rate and deduction 0) for a
  // kind other than 2 and 3 or a month that is no "yyyymm".
  [[nodiscard]] bool LookupBracket(int32_t kind, const std::string& month, double amount, double& ratePercent,
                     double& quickDeduction) override;
  // By the before-tax table of the month: tax = amount x rate - quick
  // deduction, never below 0; 0 returned. For an item without a table, or a
  // month that is no "yyyymm": tax 0, the item's flat rate, deduction 0, and
  // 1 returned. `mode` and `flag` select nothing else here.
  [[nodiscard]] int32_t CalcItemTax(const std::string& sdxm, Currency amount, const std::string& month,
                      const std::string& mode, int32_t flag, Currency& tax, double& rate,
                      Currency& quickDeduction) override;
  // The item's flat rate (data/dicts/income_items.csv); 0.2 for a code that
  // is not in the dictionary.
  Currency GetItemRate(const std::string& sdxm, const std::string& month) override;

 private:
  double FlatRate(const std::string& sdxm) const;
  std::shared_ptr<const HostDictionaries> dicts_;
};

}  // namespace kq::host
