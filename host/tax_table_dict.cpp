/*
 * Answers tax questions from shared, constant dictionaries: which bracket an amount falls in, and
 * what tax an income item bears. The month text is parsed first, and a table is looked up just
 * when that succeeds. An item without a usable table falls back to its flat rate.
 */
#include "host/tax_table_dict.h"

#include <cmath>

namespace kq::host {

bool TaxTableDict::LookupBracket(int32_t kind, const std::string& month, double amount, double& ratePercent,
                                 double& quickDeduction) {
  // Set before the first return, so a failed lookup leaves zeros and not the caller's old values.
  ratePercent = 0;
  quickDeduction = 0;
  const std::optional<Month> m = Month::ParsePrefix(month);
  const TaxTable* table = m ? dicts_->taxTables.TableOf(kind, *m) : nullptr;
  if (!table) return false;
  const TaxBracket& b = table->BracketOf(amount);
  ratePercent = b.ratePercent;
  quickDeduction = b.quickDeduction;
  return true;
}

int32_t TaxTableDict::CalcItemTax(const std::string& sdxm, Currency amount, const std::string& month,
                                  const std::string& /*mode*/, int32_t /*flag*/, Currency& tax, double& rate,
                                  Currency& quickDeduction) {
  tax = Currency{};
  quickDeduction = Currency{};
  const IncomeItem* item = dicts_->IncomeItemOf(sdxm);
  const std::optional<Month> m = Month::ParsePrefix(month);
  const TaxTable* table = item && item->taxTable && m ? dicts_->taxTables.TableOf(3, *m) : nullptr;
  if (!table) {
    rate = FlatRate(sdxm);
    return 1;
  }
  const TaxBracket& b = table->BracketOf(amount.ToDouble());
  // A fraction, like the flat rate, whereas LookupBracket gives percent.
  rate = b.ratePercent / 100.0;
  quickDeduction = Currency::FromDouble(b.quickDeduction);
  // In ten-thousandths: amount x rate, rounded half to even like every stored amount.
  const Currency gross = Currency::FromRaw(static_cast<int64_t>(std::nearbyint(
      static_cast<double>(amount.raw) * b.ratePercent / 100.0)));
  // For example, amount 5000 in a 10 percent bracket with quick deduction 210: raw 50000000 gives
  // gross 5000000, which is 500, and the tax is 290.
  tax = gross - quickDeduction;
  if (tax.raw < 0) tax = Currency{};
  return 0;
}

Currency TaxTableDict::GetItemRate(const std::string& sdxm, const std::string& /*month*/) {
  return Currency::FromDouble(FlatRate(sdxm));
}

double TaxTableDict::FlatRate(const std::string& sdxm) const {
  const IncomeItem* item = dicts_->IncomeItemOf(sdxm);
  return item ? item->flatRate : kDefaultFlatRate;
}

}  // namespace kq::host
