// TJWRYNDSBTaxDetailItem: one row of an annual settlement (one month of wages
// and salaries, or the annual one-time bonus) with its tax calculation.
//
// The fields are plain members in property order; the host reads and writes
// them through the interface or by property name, the tax formulas work on
// them directly (tax_calc*.cpp).
#pragma once

#include <string>

#include "kq/base/business_object.h"
#include "kq/records.h"
#include "src/records/record_accessors.h"
#include "src/records/tax_keys.h"

namespace kq {

struct TaxServices;

class TJWRYNDSBTaxDetailItem : public BusinessObjectImpl<IJWRYNDSBTaxDetailItem> {
 public:
  // A new record: FYKCBZ 4800, JSGS 3, XHBS -1, JZBL the host's default
  // donation kind; everything else zero or empty.
  TJWRYNDSBTaxDetailItem();

  static const PropList& ClassProps();
  std::string ClassName() const override { return "TJWRYNDSBTaxDetailItem"; }

  // The key's fields: a change once the key was read keeps the key's text.
  int32_t GetKJYWRID() override { return KJYWRID; }
  void SetKJYWRID(int32_t value) override { SetKeyField(KJYWRID, value); }
  std::string GetHZID() override { return HZID; }
  void SetHZID(const std::string& value) override { SetKeyField(HZID, CompactText(value)); }
  KQ_TEXT_FIELD(SDYF)
  std::string GetMXSDYF() override { return MXSDYF; }
  void SetMXSDYF(const std::string& value) override { SetKeyField(MXSDYF, CompactText(value)); }
  std::string GetSDXM() override { return SDXM; }
  void SetSDXM(const std::string& value) override { SetKeyField(SDXM, CompactText(value)); }
  KQ_TEXT_FIELD(BBLB)
  KQ_VALUE_FIELD(Currency, JNJZTS)
  KQ_VALUE_FIELD(Currency, JWGXTS)
  KQ_VALUE_FIELD(Currency, JWGRXJTS)
  KQ_VALUE_FIELD(Currency, JWPXTS)
  KQ_VALUE_FIELD(Currency, QTTS)
  KQ_VALUE_FIELD(Currency, JNGZTS)
  KQ_VALUE_FIELD(Currency, JWGZTS)
  KQ_VALUE_FIELD(Currency, JNSD)
  KQ_VALUE_FIELD(Currency, JWSD)
  KQ_VALUE_FIELD(Currency, SRE_CJ)
  KQ_VALUE_FIELD(Currency, SRE)
  KQ_VALUE_FIELD(Currency, ZFBT)
  KQ_VALUE_FIELD(Currency, HSBT)
  KQ_VALUE_FIELD(Currency, XYF)
  KQ_VALUE_FIELD(Currency, BQF)
  KQ_VALUE_FIELD(Currency, CCBT)
  KQ_VALUE_FIELD(Currency, TQF)
  KQ_VALUE_FIELD(Currency, YYPXF)
  KQ_VALUE_FIELD(Currency, ZNJYFBT)
  KQ_VALUE_FIELD(Currency, QTFY)
  KQ_VALUE_FIELD(Currency, JNSDJNZF)
  KQ_VALUE_FIELD(Currency, JNSDJWZF)
  KQ_VALUE_FIELD(Currency, JWSDJNZF)
  KQ_VALUE_FIELD(Currency, JWSDJWZF)
  KQ_VALUE_FIELD(Currency, MSSD)
  KQ_VALUE_FIELD(int32_t, SKFDFS)
  KQ_VALUE_FIELD(Currency, GZFDSE)
  KQ_VALUE_FIELD(Currency, GZFDBL)
  KQ_VALUE_FIELD(Currency, SQKCXMHJ)
  KQ_VALUE_FIELD(Currency, FYKCBZ)
  KQ_VALUE_FIELD(Currency, SJJZE)
  KQ_TEXT_FIELD(JZBL)
  KQ_VALUE_FIELD(Currency, ZYKCJZE)
  KQ_VALUE_FIELD(Currency, WDKJZE)
  KQ_VALUE_FIELD(Currency, YNSSDE)
  KQ_VALUE_FIELD(Currency, SL)
  KQ_VALUE_FIELD(Currency, SSKCS)
  KQ_VALUE_FIELD(Currency, MSXMHJ)
  KQ_VALUE_FIELD(Currency, YNSE)
  KQ_VALUE_FIELD(Currency, YKJSE)
  KQ_VALUE_FIELD(Currency, YZJSE)
  KQ_VALUE_FIELD(Currency, YBTSE)
  KQ_VALUE_FIELD(int32_t, JSGS)
  KQ_VALUE_FIELD(bool, IsDataFromGZXJ)
  KQ_VALUE_FIELD(bool, IsTemp)
  KQ_VALUE_FIELD(bool, IsExistGZXJ)
  KQ_VALUE_FIELD(int32_t, XHBS)
  KQ_VALUE_FIELD(bool, IsChanged)
  KQ_TEXT_FIELD(Tag)

  std::string GetUniqueID() override { return UniqueIDValue(); }
  std::string GetPropDisplayText(const std::string& name) override;
  void SetPropDisplayText(const std::string& name, const std::string& text) override;
  [[nodiscard]] int32_t CalcTax(int32_t unused, ITaxItem* wage) override;
  void AssignedOtherTax(IBusinessObject* source) override;

  // The key: computed on the first read, then kept for the record's life.
  std::string UniqueIDValue() const;
  // Whether key is this row's key, and the key's hash (DetailKeyHash of its
  // text); both count as a read of the key. Neither writes the key's text.
  bool HasKey(std::string_view key) const;
  uint64_t KeyHash() const;
  // Takes the key as read (as AddItem does) without writing it.
  void FixKey() const { Key(); }
  // Runs before KJYWRID, HZID, SDXM or MXSDYF changes: once the key was read,
  // its text is kept, so the change leaves the key as it was.
  void KeepKey();
  // The number of days of the month of MXSDYF; 0 until the tax is computed
  // (or "DYTS" is asked for).
  int32_t DaysOfMonth() const { return daysOfMonth_; }

  // The fields, in property order. KJYWRID, HZID, SDXM and MXSDYF make the
  // key: once it may have been read, change them through their setters (or
  // as properties), which keep the key.
  int32_t KJYWRID = 0;
  CompactText HZID;
  CompactText SDYF;
  CompactText MXSDYF;
  CompactText SDXM;
  CompactText BBLB;
  Currency JNJZTS;
  Currency JWGXTS;
  Currency JWGRXJTS;
  Currency JWPXTS;
  Currency QTTS;
  Currency JNGZTS;
  Currency JWGZTS;
  Currency JNSD;
  Currency JWSD;
  Currency ZFBT;
  Currency HSBT;
  Currency XYF;
  Currency BQF;
  Currency CCBT;
  Currency TQF;
  Currency YYPXF;
  Currency ZNJYFBT;
  Currency QTFY;
  Currency JNSDJNZF;
  Currency JNSDJWZF;
  Currency JWSDJNZF;
  Currency JWSDJWZF;
  Currency MSSD;
  int32_t SKFDFS = 0;
  Currency GZFDSE;
  Currency GZFDBL;
  Currency SRE_CJ;
  Currency SRE;
  Currency SQKCXMHJ;
  Currency FYKCBZ;
  Currency SJJZE;
  CompactText JZBL;
  Currency ZYKCJZE;
  Currency WDKJZE;
  Currency YNSSDE;
  Currency SL;
  Currency SSKCS;
  Currency MSXMHJ;
  Currency YNSE;
  Currency YKJSE;
  Currency YZJSE;
  Currency YBTSE;
  int32_t JSGS = 0;
  bool IsDataFromGZXJ = false;
  bool IsTemp = false;
  bool IsExistGZXJ = false;
  int32_t XHBS = 0;
  bool IsChanged = false;
  CompactText Tag;

 private:
  // The tax calculation (tax_calc.cpp, tax_calc_wage.cpp, tax_calc_bonus.cpp).
  void ComputeDaysOfMonth();
  void SplitIncomeBySource();
  void SplitBonusIncome();
  void CommonWageSteps(const TaxServices& s);
  void DeductibleDonation(const TaxServices& s);
  bool ItemTax(const TaxServices& s);
  [[nodiscard]] bool ApportionRatio(double& ratio) const;
  [[nodiscard]] bool ApportionYNSE(const TaxServices& s);
  void LookupBracket(const TaxServices& s, int32_t kind, double amount);
  void UpdateYBTSE() { YBTSE = YNSE - YKJSE - YZJSE; }
  [[nodiscard]] int32_t CalcWageHS(const TaxServices& s);
  [[nodiscard]] int32_t CalcWageBHS(const TaxServices& s);
  [[nodiscard]] int32_t CalcWageDEFD(const TaxServices& s);
  [[nodiscard]] int32_t CalcWageBLFD(const TaxServices& s);
  [[nodiscard]] int32_t CalcBonusHS(const TaxServices& s, ITaxItem* wage);
  [[nodiscard]] int32_t CalcBonusBHS(const TaxServices& s, ITaxItem* wage);

  // How the key was made when first read: its format, and its text once a
  // field of it changed after that (else it is made from the fields again).
  enum class KeyFormat : uint8_t { Unread, WithMonth, WithoutMonth };
  DetailKey Key() const;
  template <class T>
  void SetKeyField(T& field, T value) {
    if (field == value) return;
    KeepKey();
    field = std::move(value);
  }

  int32_t daysOfMonth_ = 0;
  mutable KeyFormat keyFormat_ = KeyFormat::Unread;
  CompactText keptKey_;
};

}  // namespace kq
