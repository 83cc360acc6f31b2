// The four wage formulas, one per tax-burden mode. Each apportions the
// month's tax by the row's formula (JSGS) and rounds it to cents.
#include "src/records/tax_detail_item.h"
#include "src/records/tax_services.h"

namespace kq {

using Row = TJWRYNDSBTaxDetailItem;

// The employee bears the tax.
int32_t Row::CalcWageHS(const TaxServices& s) {
  CommonWageSteps(s);
  SRE = JNSD + JWSD;
  YNSSDE = Clamped(SRE - MSXMHJ);
  ItemTax(s);
  double ratio = 1;
  if (!ApportionRatio(ratio)) return -1;
  YNSE = Stored(YNSE.ToDouble() * ratio);
  YNSE = s.Cents(YNSE);
  UpdateYBTSE();
  return 0;
}

// The employer bears all the tax: the income entered is after tax and is
// grossed up by the after-tax bracket.
int32_t Row::CalcWageBHS(const TaxServices& s) {
  CommonWageSteps(s);
  const Currency t = Clamped(SRE_CJ - MSXMHJ);
  LookupBracket(s, 2, t.ToDouble());
  YNSSDE = Clamped(Stored((t.ToDouble() - SSKCS.ToDouble()) / (1 - SL.ToDouble() / 100)));
  YNSSDE = s.Cents(YNSSDE);
  ItemTax(s);
  double ratio = 1;
  if (!ApportionRatio(ratio)) return -1;
  YNSE = s.Cents(Stored(YNSE.ToDouble() * ratio));
  // The tax before apportioning is part of the income.
  SRE = Stored(SRE_CJ.ToDouble() + YNSSDE.ToDouble() * SL.ToDouble() / 100 - SSKCS.ToDouble());
  UpdateYBTSE();
  return 0;
}

// The employer bears the fixed amount GZFDSE.
int32_t Row::CalcWageDEFD(const TaxServices& s) {
  CommonWageSteps(s);
  SRE = SRE_CJ + GZFDSE;
  YNSSDE = Clamped(SRE - MSXMHJ);
  ItemTax(s);
  double ratio = 1;
  if (!ApportionRatio(ratio)) return -1;
  YNSE = s.Cents(Stored(YNSE.ToDouble() * ratio));
  UpdateYBTSE();
  return 0;
}

// The employer bears the share GZFDBL of the tax.
int32_t Row::CalcWageBLFD(const TaxServices& s) {
  CommonWageSteps(s);
  const Currency t = Clamped(SRE_CJ - MSXMHJ);
  LookupBracket(s, 2, t.ToDouble());
  const double share = GZFDBL.ToDouble();
  YNSSDE = Clamped(Stored((t.ToDouble() - SSKCS.ToDouble() * share) / (1 - SL.ToDouble() / 100 * share)));
  YNSSDE = s.Cents(YNSSDE);
  if (ItemTax(s)) YNSE = s.Cents(YNSE);
  double ratio = 1;
  if (!ApportionRatio(ratio)) return -1;
  YNSE = s.Cents(Stored(YNSE.ToDouble() * ratio));
  SRE = Stored(SRE_CJ.ToDouble() + (YNSSDE.ToDouble() * SL.ToDouble() / 100 - SSKCS.ToDouble()) * share);
  UpdateYBTSE();
  return 0;
}

}  // namespace kq
