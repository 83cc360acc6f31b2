// The four wage formulas, one per tax-burden mode. Each apportions the
// month's tax by the row's formula (JSGS) and rounds it to cents.
#include "src/records/detail_tax.h"
#include "src/records/tax_services.h"

namespace kq {


// The month's tax apportioned by the ratio, stored, then rounded to cents;
// false (YNSE left unapportioned) when there is no ratio.
bool DetailTax::ApportionYNSE(const TaxServices& s) {
  double ratio = 1;
  if (!ApportionRatio(ratio)) return false;
  YNSE = s.Cents(Stored(YNSE.ToDouble() * ratio));
  return true;
}

// The employee bears the tax.
int32_t DetailTax::CalcWageHS(const TaxServices& s) {
  CommonWageSteps(s);
  SRE = JNSD + JWSD;
  YNSSDE = Clamped(SRE - MSXMHJ);
  ItemTax(s);
  if (!ApportionYNSE(s)) return -1;
  UpdateYBTSE();
  return 0;
}

// The employer bears all the tax: the income entered is after tax and is
// grossed up by the after-tax bracket.
int32_t DetailTax::CalcWageBHS(const TaxServices& s) {
  CommonWageSteps(s);
  const Currency t = Clamped(SRE_CJ - MSXMHJ);
  LookupBracket(s, 2, t.ToDouble());
  YNSSDE = Clamped(Stored((t.ToDouble() - SSKCS.ToDouble()) / (1 - SL.ToDouble() / 100)));
  YNSSDE = s.Cents(YNSSDE);
  ItemTax(s);
  if (!ApportionYNSE(s)) return -1;
  // The tax before apportioning is part of the income.
  SRE = Stored(SRE_CJ.ToDouble() + YNSSDE.ToDouble() * SL.ToDouble() / 100 - SSKCS.ToDouble());
  UpdateYBTSE();
  return 0;
}

// The employer bears the fixed amount GZFDSE.
int32_t DetailTax::CalcWageDEFD(const TaxServices& s) {
  CommonWageSteps(s);
  SRE = SRE_CJ + GZFDSE;
  YNSSDE = Clamped(SRE - MSXMHJ);
  ItemTax(s);
  if (!ApportionYNSE(s)) return -1;
  UpdateYBTSE();
  return 0;
}

// The employer bears the share GZFDBL of the tax.
int32_t DetailTax::CalcWageBLFD(const TaxServices& s) {
  CommonWageSteps(s);
  const Currency t = Clamped(SRE_CJ - MSXMHJ);
  LookupBracket(s, 2, t.ToDouble());
  const double share = GZFDBL.ToDouble();
  YNSSDE = Clamped(Stored((t.ToDouble() - SSKCS.ToDouble() * share) / (1 - SL.ToDouble() / 100 * share)));
  YNSSDE = s.Cents(YNSSDE);
  if (ItemTax(s)) YNSE = s.Cents(YNSE);
  if (!ApportionYNSE(s)) return -1;
  SRE = Stored(SRE_CJ.ToDouble() + (YNSSDE.ToDouble() * SL.ToDouble() / 100 - SSKCS.ToDouble()) * share);
  UpdateYBTSE();
  return 0;
}

}  // namespace kq
