// The two formulas of the annual one-time bonus. The bonus is taxed at the
// rate of a twelfth of it with one quick deduction; the part of the bonus
// month's deductions that its wage left unused is deducted from the bonus.
#include <algorithm>

#include "src/records/detail_tax.h"
#include "src/records/tax_services.h"

namespace kq {


namespace {

// The part of the month's deductions not used by the month's wage, at most
// the standard deduction; 0 without a wage item.
Currency UnusedDeduction(ITaxItem* wage) {
  if (!wage) return {};
  const Currency income = wage->SRE();
  const Currency deductions = wage->FYKCBZ() + wage->ZYKCJZE() + wage->SQKCXMHJ() + wage->MSSD();
  return std::min(wage->FYKCBZ(), Clamped(deductions - income));
}

constexpr double kBonusMonths = 12;

}  // namespace

void DetailTax::SplitBonusIncome() {
  SRE_CJ = JNSDJNZF + JNSDJWZF + JWSDJNZF + JWSDJWZF;
  JNSD = JNSDJNZF + JNSDJWZF;
  JWSD = JWSDJNZF + JWSDJWZF;
}

// The employee bears the tax.
int32_t DetailTax::CalcBonusHS(const TaxServices& s, ITaxItem* wage) {
  const Currency unused = UnusedDeduction(wage);
  SplitBonusIncome();
  DeductibleDonation(s);
  MSXMHJ = unused + WDKJZE;
  YNSSDE = Clamped(SRE_CJ - MSXMHJ);
  Currency tax, quick;
  double rate = 0;
  const Currency monthly = Stored(YNSSDE.ToDouble() / kBonusMonths);
  if (s.tables->CalcItemTax(SDXM, monthly, MXSDYF, kItemTaxMode, 0, tax, rate, quick) == 0) {
    SL = Stored(rate * 100);
    SSKCS = quick;
  } else {
    SL = Stored(s.tables->GetItemRate(SDXM, MXSDYF).ToDouble() * 100);
    SSKCS = Currency{};
  }
  YNSE = Clamped(Stored(YNSSDE.ToDouble() * SL.ToDouble() / 100 - SSKCS.ToDouble()));
  YNSE = s.Cents(YNSE);
  SRE = SRE_CJ;
  UpdateYBTSE();
  return 0;
}

// The employer bears the tax: the bonus entered is after tax and is grossed
// up by the after-tax bracket of its twelfth.
int32_t DetailTax::CalcBonusBHS(const TaxServices& s, ITaxItem* wage) {
  const Currency unused = UnusedDeduction(wage);
  SplitBonusIncome();
  DeductibleDonation(s);
  const Currency others = ZYKCJZE + MSSD + SQKCXMHJ + WDKJZE;
  const Currency base = Stored((SRE_CJ - unused - others).ToDouble());
  LookupBracket(s, 2, base.ToDouble() / kBonusMonths);
  SRE = Stored((base.ToDouble() - SSKCS.ToDouble()) / (1 - SL.ToDouble() / 100) +
               (unused + others).ToDouble());
  MSXMHJ = unused + WDKJZE;
  YNSSDE = Clamped(SRE - MSXMHJ);
  LookupBracket(s, 3, YNSSDE.ToDouble() / kBonusMonths);
  YNSE = Stored(YNSSDE.ToDouble() * SL.ToDouble() / 100 - SSKCS.ToDouble());
  YNSE = s.Cents(YNSE);
  if (YNSE.raw == 0) SRE = SRE_CJ;
  UpdateYBTSE();
  return 0;
}

}  // namespace kq
