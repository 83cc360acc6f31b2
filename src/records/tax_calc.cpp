// The tax of a detail row: the choice of formula, the steps the wage formulas
// share, the deductible donation, the item tax and the apportioning ratio.
#include <charconv>
#include <string_view>

#include "kq/base/format.h"
#include "src/frame/log.h"
#include "src/frame/operation.h"
#include "src/frame/services.h"
#include "src/records/tax_detail_item.h"
#include "src/records/tax_services.h"

namespace kq {

using Row = TJWRYNDSBTaxDetailItem;

namespace {

// The log names of the guards; built once, so a calculation allocates nothing.
const std::string kCalcTaxName = "[TJWRYNDSBTaxDetailItem.CalcTax]";
const std::string kWageHSName = "[TJWRYNDSBTaxDetailItem.CalcTax_HS]";
const std::string kWageBHSName = "[TTaxItemWJRYGZXJ.CalcTax_BHS]";
const std::string kWageDEFDName = "[TTaxItemWJRYGZXJ.CalcTax_DEFD]";
const std::string kWageBLFDName = "[TTaxItemWJRYGZXJ.CalcTax_BLFD]";
const std::string kBonusHSName = "[TTaxItemQNYCXJJ.CalcTax_HS]";
const std::string kBonusBHSName = "[TTaxItemQNYCXJJ.CalcTax_BHS]";
const std::string kRatioName = "[TTaxItemWJRYGZXJ.CalcYNSE_BL]";

enum class Formula { None, WageHS, WageBHS, WageDEFD, WageBLFD, BonusHS, BonusBHS };

// A bonus has formulas for only two of the modes, so a bonus row with the DEFD or BLFD code gives
// None, as an unknown item does, and CalcTax returns -1 with the amounts untouched.
Formula ChooseFormula(const std::string& sdxm, int32_t skfdfs) {
  Ref<ISDXMCodeDict> items = SDXMDict();
  Ref<IFDFSCodeDict> modes = FDFSDict();
  if (sdxm == items->WageCode()) {
    if (skfdfs == modes->HSCode()) return Formula::WageHS;
    if (skfdfs == modes->BHSCode()) return Formula::WageBHS;
    if (skfdfs == modes->DEFDCode()) return Formula::WageDEFD;
    if (skfdfs == modes->BLFDCode()) return Formula::WageBLFD;
  } else if (sdxm == items->BonusCode()) {
    if (skfdfs == modes->HSCode()) return Formula::BonusHS;
    if (skfdfs == modes->BHSCode()) return Formula::BonusBHS;
  }
  return Formula::None;
}

// Whether text is the decimal text of code (without building that text).
bool IsCodeText(const std::string& text, int32_t code) {
  // Sixteen bytes hold any int32_t, whose longest text is the 11 characters of -2147483648.
  // to_chars writes no terminator, so the length comes from end. The match is exact: "03" is not
  // code 3.
  char buf[16];
  auto [end, ec] = std::to_chars(buf, buf + sizeof buf, code);
  return ec == std::errc() && std::string_view(buf, static_cast<size_t>(end - buf)) == text;
}

}  // namespace

TaxServices TaxServices::Reach() { return TaxServices{TaxTables(), BaseFuncs(), DonationDict()}; }

int32_t Row::CalcTax(int32_t /*unused*/, ITaxItem* wage) {
  // Runs one formula in its guard: an error is logged under the formula's
  // name and the result is -1; what was stored before the error stays.
  const auto RunFormula = [this](const std::string& name, auto&& formula) {
    int32_t result = -1;
    // The guard must stay outside WorkOnAmounts, which stores the changed amounts and then raises
    // again. Reach runs inside both, so an error there is logged under the formula's name too.
    const bool ran = LogGuard(
        name, [&] { WorkOnAmounts([&](DetailTax& tax) { result = formula(tax, TaxServices::Reach()); }); });
    return ran ? result : -1;
  };
  Formula formula = Formula::None;
  if (!LogGuard(kCalcTaxName, [&] { formula = ChooseFormula(SDXM, SKFDFS); })) return -1;
  switch (formula) {
    case Formula::WageHS:
      return RunFormula(kWageHSName, [&](DetailTax& tax, const TaxServices& s) { return tax.CalcWageHS(s); });
    case Formula::WageBHS:
      return RunFormula(kWageBHSName, [&](DetailTax& tax, const TaxServices& s) { return tax.CalcWageBHS(s); });
    case Formula::WageDEFD:
      return RunFormula(kWageDEFDName, [&](DetailTax& tax, const TaxServices& s) { return tax.CalcWageDEFD(s); });
    case Formula::WageBLFD:
      return RunFormula(kWageBLFDName, [&](DetailTax& tax, const TaxServices& s) { return tax.CalcWageBLFD(s); });
    case Formula::BonusHS:
      return RunFormula(kBonusHSName, [&](DetailTax& tax, const TaxServices& s) { return tax.CalcBonusHS(s, wage); });
    case Formula::BonusBHS:
      return RunFormula(kBonusBHSName, [&](DetailTax& tax, const TaxServices& s) { return tax.CalcBonusBHS(s, wage); });
    case Formula::None:
      break;
  }
  return -1;
}

DetailTax::DetailTax(Row& row, const DetailAmounts& amounts)
    : DetailAmounts(amounts), row_(row), SDXM(row.SDXM), MXSDYF(row.MXSDYF), JZBL(row.JZBL), JSGS(row.JSGS) {}

void Row::ComputeDaysOfMonth() {
  int year = 0, month = 0, day = 0;
  DecodeDate(BaseFuncs()->MonthStart(MXSDYF), year, month, day);
  daysOfMonth_ = static_cast<uint8_t>(DaysInMonth(year, month));
}

// JSGS 0, 1 and 4 leave both JWSDJNZF and JWSDJWZF out of the income. With JNSDJNZF 100, JNSDJWZF
// 20, JWSDJNZF 30 and JWSDJWZF 50, JSGS 1 gives JNSD 120 and JWSD 0, while JSGS 3 gives 150 and
// 50.
void DetailTax::SplitIncomeBySource() {
  if (JSGS == 0 || JSGS == 1 || JSGS == 4) {
    JNSD = JNSDJNZF + JNSDJWZF;
    JWSD = Currency{};
  } else {
    JNSD = JNSDJNZF + JNSDJWZF + JWSDJNZF;
    JWSD = JWSDJWZF;
  }
}

// The order matters: the donation cap reads MSSD and SRE_CJ, and MSXMHJ adds the ZYKCJZE that the
// donation step sets. The days are counted anew on each run, so JWGZTS and the later ratio follow
// a changed MXSDYF.
void DetailTax::CommonWageSteps(const TaxServices& s) {
  MSSD = ZFBT + HSBT + XYF + BQF + CCBT + TQF + YYPXF + ZNJYFBT + QTFY;
  row_.ComputeDaysOfMonth();
  JNGZTS = JNJZTS + JWGXTS + JWGRXJTS + JWPXTS + QTTS;
  JWGZTS = Currency::FromInt(row_.daysOfMonth_) - JNGZTS;
  SplitIncomeBySource();
  SRE_CJ = JNSD + JWSD;
  DeductibleDonation(s);
  MSXMHJ = MSSD + SQKCXMHJ + FYKCBZ + ZYKCJZE + WDKJZE;
}

void DetailTax::DeductibleDonation(const TaxServices& s) {
  if (IsCodeText(JZBL, s.donation->FullCode())) {
    ZYKCJZE = SJJZE;
  } else if (IsCodeText(JZBL, s.donation->CappedCode())) {
    // With SRE_CJ 10000, SQKCXMHJ 1000, FYKCBZ 4800 and no MSSD, the base is 4200 and the cap
    // 1260: an SJJZE of 2000 is cut to 1260, one of 500 is taken whole.
    const Currency base = SRE_CJ - MSSD - SQKCXMHJ - FYKCBZ;
    if (base.raw > 0) {
      const Currency cap = Stored(base.ToDouble() * 0.3);
      ZYKCJZE = SJJZE < cap ? SJJZE : s.Cents(cap);
    }
  }
  ZYKCJZE = Clamped(ZYKCJZE);
}

bool DetailTax::ItemTax(const TaxServices& s) {
  Currency tax, quick;
  double rate = 0;
  const int32_t applied = s.tables->CalcItemTax(SDXM, YNSSDE, MXSDYF, kItemTaxMode, 0, tax, rate, quick);
  YNSE = tax;
  SL = Stored(rate);
  SSKCS = quick;
  if (applied == 0) {
    // The table gives a fraction, while the formulas divide SL by 100 again: 0.2 is kept as 20.
    SL = Stored(SL.ToDouble() * 100);
    return true;
  }
  // No table for the item: its flat rate is recorded and there is no tax.
  SL = Stored(s.tables->GetItemRate(SDXM, MXSDYF).ToDouble() * 100);
  SSKCS = Currency{};
  YNSE = Currency{};
  return false;
}

// Unlike ItemTax, this keeps the rate unscaled, as its callers already divide SL by 100. A missing
// table raises, which ends the formula, and CalcTax returns -1.
void DetailTax::LookupBracket(const TaxServices& s, int32_t kind, double amount) {
  double rate = 0, quick = 0;
  if (!s.tables->LookupBracket(kind, MXSDYF, amount, rate, quick))
    throw Error(Format("没有所得月份%s的税率表", MXSDYF.c_str()));
  SL = Stored(rate);
  SSKCS = Stored(quick);
}

// False makes the wage formula return -1 before it updates YBTSE, yet the amounts set so far are
// still stored in the row.
bool DetailTax::ApportionRatio(double& ratio) const {
  ratio = 1;
  bool ok = false;
  const bool ran = LogGuard(kRatioName, [&] {
    // Without income the ratio stays 1, which also keeps the divisions by income below from a zero
    // divisor.
    if (SRE_CJ.raw == 0) {
      ok = true;
      return;
    }
    if (row_.daysOfMonth_ == 0) {
      LogError("找不到对应的计算公式，请检查！");
      return;
    }
    // A host in a fill mode apportions nothing here.
    if (IReportFillModeManager* fill = FillModeManager(); fill && !fill->GetFillMode().empty()) return;
    const double days = row_.daysOfMonth_;
    const double income = SRE_CJ.ToDouble();
    // With income 10000, 30 days, JNGZTS 15, JWGZTS 15, JNSDJNZF 6000 and JWSDJWZF 2000, JSGS 0
    // gives 0.6 * 0.5 = 0.3, 1 gives 0.5, 2 gives 1 - 0.5 * 0.2 = 0.9 and 4 gives 0.6. Another
    // JSGS leaves ok false.
    switch (JSGS) {
      case 0: ratio = (JNSDJNZF.ToDouble() / income) * (JNGZTS.ToDouble() / days); break;
      case 1: ratio = JNGZTS.ToDouble() / days; break;
      case 2: ratio = 1 - (JWGZTS.ToDouble() / days) * (JWSDJWZF.ToDouble() / income); break;
      case 3: ratio = 1; break;
      case 4: ratio = JNSDJNZF.ToDouble() / income; break;
      default: return;
    }
    ok = true;
  });
  return ran && ok;
}

}  // namespace kq
