// TJWRYNDSBTaxSummaryItem: the annual settlement of one person under one
// agent, with its taxpayer record, its wage list, its bonus source and its
// detail rows attached.
#pragma once

#include <string>

#include "kq/base/business_object.h"
#include "kq/base/slot_pool.h"
#include "kq/records.h"
#include "src/records/record_accessors.h"

namespace kq {

class TJWRYNDSBTaxSummaryItem : public BusinessObjectImpl<IJWRYNDSBTaxSummaryItem> {
 public:
  // A new summary: IsDeclared false, ZHNS 3, nothing attached.
  TJWRYNDSBTaxSummaryItem();
  KQ_SLOT_POOLED

  static const PropList& ClassProps();
  std::string ClassName() const override { return "TJWRYNDSBTaxSummaryItem"; }

  // The wage list and the detail rows are attached once by whoever creates
  // the summary; the interface has no setter for them.
  void AttachWageItems(ITaxItems* items) { wageItems_ = Ref<ITaxItems>(items); }
  void AttachDetailItems(IJWRYNDSBTaxDetailItems* rows) { detailItems_ = Ref<IJWRYNDSBTaxDetailItems>(rows); }

  KQ_VALUE_FIELD(int32_t, KJYWRID)
  KQ_TEXT_FIELD(WYID)
  KQ_TEXT_FIELD(SDYF)
  KQ_VALUE_FIELD(int32_t, SFGG)
  KQ_TEXT_FIELD(BBLB)
  KQ_VALUE_FIELD(DateTime, QSRQ)
  KQ_VALUE_FIELD(DateTime, ZZRQ)
  KQ_VALUE_FIELD(int32_t, ZHNS)
  KQ_TEXT_FIELD(JNWFWDW1)
  KQ_TEXT_FIELD(JNWFWZW1)
  KQ_TEXT_FIELD(JNWFWDD1)
  KQ_TEXT_FIELD(JNWFWDW2)
  KQ_TEXT_FIELD(JNWFWZW2)
  KQ_TEXT_FIELD(JNWFWDD2)
  KQ_TEXT_FIELD(JNWFWDW3)
  KQ_TEXT_FIELD(JNWFWZW3)
  KQ_TEXT_FIELD(JNWFWDD3)
  KQ_VALUE_FIELD(bool, IsDeclared)

  Ref<INsrItem> GetTaxpayer() override { return taxpayer_; }
  Ref<ITaxItems> GetWageItems() override { return wageItems_; }
  Ref<ITaxItem> GetBonusItem() override { return bonusItem_; }
  Ref<IJWRYNDSBTaxDetailItems> GetDetailItems() override { return detailItems_; }
  void SetTaxpayer(INsrItem* taxpayer) override { taxpayer_ = Ref<INsrItem>(taxpayer); }
  void SetBonusItem(ITaxItem* bonus) override { bonusItem_ = Ref<ITaxItem>(bonus); }

  std::string GetPropDisplayText(const std::string& name) override;
  void SetPropDisplayText(const std::string& name, const std::string& text) override;
  bool ClearChildren() override;

  // The declaration year: the year of QSRQ; writing it sets the period from
  // the report category.
  std::string GetSBND() override;
  void SetSBND(const std::string& value) override;

  // Copies the properties, then (from another summary) shares its taxpayer,
  // wage items and bonus source and copies its detail rows.
  void AssignFromObject(IBusinessObject* source) override;

  // The row operations (tax_summary_rows.cpp).
  Ref<IJWRYNDSBTaxDetailItem> GetRow(int32_t index) override;
  int32_t IndexOfRow(IJWRYNDSBTaxDetailItem* row) override;
  [[nodiscard]] bool CheckRow(IJWRYNDSBTaxDetailItem* row, std::string& field, std::string& message) override;
  std::string TranslateCode(const std::string& field, const std::string& value, bool toName) override;
  Ref<ITaxItem> GetWageItemByMonth(const std::string& month) override;
  void ConvertReserved(int32_t first, IJWRYNDSBTaxDetailItem* row, ITaxItem* wage) override;
  Ref<ITaxItem> GetWageItemOfRow(IJWRYNDSBTaxDetailItem* row) override;
  void ConvertToWageData(int32_t first, IJWRYNDSBTaxDetailItem* row, ITaxItem* wage) override;

  // The fields, in property order (SBND is computed from QSRQ).
  int32_t KJYWRID = 0;
  CompactText WYID;
  CompactText SDYF;
  int32_t SFGG = 0;
  int32_t ZHNS = 0;
  CompactText BBLB;
  DateTime QSRQ = 0;
  DateTime ZZRQ = 0;
  CompactText JNWFWDW1;
  CompactText JNWFWZW1;
  CompactText JNWFWDD1;
  CompactText JNWFWDW2;
  CompactText JNWFWZW2;
  CompactText JNWFWDD2;
  CompactText JNWFWDW3;
  CompactText JNWFWZW3;
  CompactText JNWFWDD3;
  bool IsDeclared = false;

 private:
  Ref<INsrItem> taxpayer_;
  Ref<ITaxItems> wageItems_;
  Ref<ITaxItem> bonusItem_;
  Ref<IJWRYNDSBTaxDetailItems> detailItems_;
};

}  // namespace kq
