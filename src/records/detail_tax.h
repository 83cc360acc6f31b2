// The tax calculation of one detail row (tax_calc.cpp, tax_calc_wage.cpp,
// tax_calc_bonus.cpp). It works on the row's amounts in full, taken out of
// the row's compact store; TJWRYNDSBTaxDetailItem::WorkOnAmounts puts them
// back afterwards, also after an error, so what was computed before the
// error stays stored.
#pragma once

#include <cstdint>

#include "kq/base/compact_text.h"
#include "kq/records.h"
#include "src/records/detail_amounts.h"

namespace kq {

class TJWRYNDSBTaxDetailItem;
struct TaxServices;

class DetailTax : public DetailAmounts {
 public:
  DetailTax(TJWRYNDSBTaxDetailItem& row, const DetailAmounts& amounts);

  [[nodiscard]] int32_t CalcWageHS(const TaxServices& s);
  [[nodiscard]] int32_t CalcWageBHS(const TaxServices& s);
  [[nodiscard]] int32_t CalcWageDEFD(const TaxServices& s);
  [[nodiscard]] int32_t CalcWageBLFD(const TaxServices& s);
  [[nodiscard]] int32_t CalcBonusHS(const TaxServices& s, ITaxItem* wage);
  [[nodiscard]] int32_t CalcBonusBHS(const TaxServices& s, ITaxItem* wage);

  void SplitIncomeBySource();
  void UpdateYBTSE() { YBTSE = YNSE - YKJSE - YZJSE; }

 private:
  void SplitBonusIncome();
  void CommonWageSteps(const TaxServices& s);
  void DeductibleDonation(const TaxServices& s);
  bool ItemTax(const TaxServices& s);
  [[nodiscard]] bool ApportionRatio(double& ratio) const;
  [[nodiscard]] bool ApportionYNSE(const TaxServices& s);
  void LookupBracket(const TaxServices& s, int32_t kind, double amount);

  TJWRYNDSBTaxDetailItem& row_;
  // The row's other fields that the formulas read.
  const CompactText& SDXM;
  const CompactText& MXSDYF;
  const CompactText& JZBL;
  const int32_t JSGS;
};

}  // namespace kq
