// TJWRYNDSBTaxDetailItem: one row of an annual settlement (one month of wages
// and salaries, or the annual one-time bonus) with its tax calculation.
//
// The texts and numbers are plain members in property order; the amounts,
// most of them zero, are kept in a compact store of the non-zero ones. The
// host reads and writes them through the interface or by property name; the
// tax formulas work on a full copy of the amounts (DetailTax).
#pragma once

#include <string>

#include "kq/base/business_object.h"
#include "kq/base/slot_pool.h"
#include "kq/base/sparse_amounts.h"
#include "kq/records.h"
#include "src/records/detail_amounts.h"
#include "src/records/detail_tax.h"
#include "src/records/record_accessors.h"
#include "src/records/tax_keys.h"

namespace kq {

struct TaxServices;

class TJWRYNDSBTaxDetailItem : public BusinessObjectImpl<IJWRYNDSBTaxDetailItem> {
 public:
  // A new record: FYKCBZ 4800, JSGS 3, XHBS -1, JZBL the host's default
  // donation kind; everything else zero or empty.
  TJWRYNDSBTaxDetailItem();
  KQ_SLOT_POOLED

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
  KQ_AMOUNT_FIELD(JNJZTS)
  KQ_AMOUNT_FIELD(JWGXTS)
  KQ_AMOUNT_FIELD(JWGRXJTS)
  KQ_AMOUNT_FIELD(JWPXTS)
  KQ_AMOUNT_FIELD(QTTS)
  KQ_AMOUNT_FIELD(JNGZTS)
  KQ_AMOUNT_FIELD(JWGZTS)
  KQ_AMOUNT_FIELD(JNSD)
  KQ_AMOUNT_FIELD(JWSD)
  KQ_AMOUNT_FIELD(SRE_CJ)
  KQ_AMOUNT_FIELD(SRE)
  KQ_AMOUNT_FIELD(ZFBT)
  KQ_AMOUNT_FIELD(HSBT)
  KQ_AMOUNT_FIELD(XYF)
  KQ_AMOUNT_FIELD(BQF)
  KQ_AMOUNT_FIELD(CCBT)
  KQ_AMOUNT_FIELD(TQF)
  KQ_AMOUNT_FIELD(YYPXF)
  KQ_AMOUNT_FIELD(ZNJYFBT)
  KQ_AMOUNT_FIELD(QTFY)
  KQ_AMOUNT_FIELD(JNSDJNZF)
  KQ_AMOUNT_FIELD(JNSDJWZF)
  KQ_AMOUNT_FIELD(JWSDJNZF)
  KQ_AMOUNT_FIELD(JWSDJWZF)
  KQ_AMOUNT_FIELD(MSSD)
  KQ_VALUE_FIELD(int32_t, SKFDFS)
  KQ_AMOUNT_FIELD(GZFDSE)
  KQ_AMOUNT_FIELD(GZFDBL)
  KQ_AMOUNT_FIELD(SQKCXMHJ)
  KQ_AMOUNT_FIELD(FYKCBZ)
  KQ_AMOUNT_FIELD(SJJZE)
  KQ_TEXT_FIELD(JZBL)
  KQ_AMOUNT_FIELD(ZYKCJZE)
  KQ_AMOUNT_FIELD(WDKJZE)
  KQ_AMOUNT_FIELD(YNSSDE)
  KQ_AMOUNT_FIELD(SL)
  KQ_AMOUNT_FIELD(SSKCS)
  KQ_AMOUNT_FIELD(MSXMHJ)
  KQ_AMOUNT_FIELD(YNSE)
  KQ_AMOUNT_FIELD(YKJSE)
  KQ_AMOUNT_FIELD(YZJSE)
  KQ_AMOUNT_FIELD(YBTSE)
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
  void KeepKey() {
    if (keyFormat_ != KeyFormat::Unread && keptKey_.empty()) KeepKeyText();
  }
  // The number of days of the month of MXSDYF; 0 until the tax is computed
  // (or "DYTS" is asked for).
  int32_t DaysOfMonth() const { return daysOfMonth_; }

  // The fields other than the amounts, each kind in property order (texts
  // first, for a layout without gaps). KJYWRID, HZID, SDXM and MXSDYF make
  // the key: once it may have been read, change them through their setters
  // (or as properties), which keep the key.
  CompactText HZID;
  CompactText SDYF;
  CompactText MXSDYF;
  CompactText SDXM;
  CompactText BBLB;
  CompactText JZBL;
  CompactText Tag;
  int32_t KJYWRID = 0;
  int32_t SKFDFS = 0;
  int32_t JSGS = 0;
  int32_t XHBS = 0;
  bool IsDataFromGZXJ = false;
  bool IsTemp = false;
  bool IsExistGZXJ = false;
  bool IsChanged = false;

  // The amounts, all of them (for the tax formulas); and those of a full set
  // that differ from `was`, the amounts as they were, stored.
  DetailAmounts Amounts() const;
  void SetAmounts(const DetailAmounts& amounts, const DetailAmounts& was);
  // Every amount at once (a loader's whole row), laid out in one go.
  void ReplaceAmounts(const DetailAmounts& amounts);
  // The same from the amounts that are not zero: values[i] is that of the
  // i-th slot set in slots (a DetailAmountSlot bit each), in slot order.
  void ReplaceAmounts(uint64_t slots, const int64_t* values) { amounts_.AssignNonZero(slots, values); }
  // Rounds every amount to whole cents, as the table stores them.
  void RoundAmountsToCents();

 private:
  friend class DetailTax;
  void ComputeDaysOfMonth();
  void CopyAmount(int32_t index, const PropValue& value);
  // Runs work(DetailTax&) on the amounts taken out in full, then puts them
  // back, also when work raises.
  template <class F>
  void WorkOnAmounts(F&& work);

  // How the key was made when first read: its format, and its text once a
  // field of it changed after that (else it is made from the fields again).
  enum class KeyFormat : uint8_t { Unread, WithMonth, WithoutMonth };
  DetailKey Key() const;
  void KeepKeyText();
  template <class T>
  void SetKeyField(T& field, T value) {
    if (field == value) return;
    KeepKey();
    field = std::move(value);
  }

  uint8_t daysOfMonth_ = 0;  // 0, or 28 to 31
  mutable KeyFormat keyFormat_ = KeyFormat::Unread;
  CompactText keptKey_;
  // Sixteen amounts of four bytes (up to about 214,748 yuan) inside the
  // object: a computed wages row has about that many that are not zero.
  SparseAmounts<64> amounts_;
};

template <class F>
void TJWRYNDSBTaxDetailItem::WorkOnAmounts(F&& work) {
  const DetailAmounts was = Amounts();
  DetailTax tax(*this, was);
  try {
    work(tax);
  } catch (...) {
    SetAmounts(tax, was);
    throw;
  }
  SetAmounts(tax, was);
}

}  // namespace kq
