// The payment service's objects: levy item and its list, batch item and its
// list, the payment query condition and the payer record, each a business
// object whose values are named as the payment tables' columns
// (kq/host/tax_pay_service.h). Lists are searched in order; a batch holds a
// handful of levy items and a payment a handful of batches.
#pragma once

#include <string>

#include "kq/base/business_object.h"
#include "kq/base/items.h"
#include "kq/host/tax_pay_service.h"

namespace kq::host {

class TaxPayZSPMItem : public BusinessObjectImpl<ITaxPayG3ZSPMItem> {
 public:
  TaxPayZSPMItem();
  static const PropList& ClassProps();
  std::string ClassName() const override { return "TTaxPayG3ZSPMItem"; }

  std::string WYSBH, YZPZXH;
  int32_t YZPZMXXH = 0;
  Currency YBTSE, SJSE, SL;
  std::string SKGKDM, ZSSWJGDM, ZSXMDM, ZSXMMC, ZSPMDM, ZSPMMC;
  DateTime SKSSQ_Q = kPayNoDate, SKSSQ_Z = kPayNoDate, JKQX = kPayNoDate;
};

class TaxPayZSPMItems : public ItemsImpl<ITaxPayG3ZSPMItems> {
 public:
  TaxPayZSPMItems() = default;
  Ref<ITaxPayG3ZSPMItem> Item(int32_t index) override { return ItemAs<ITaxPayG3ZSPMItem>(index); }
  Ref<ITaxPayG3ZSPMItem> NewItem() override;
  Ref<ITaxPayG3ZSPMItem> AddNew() override;
  int32_t IndexOfYZPZMXXH(int32_t yzpzmxxh) override;
};

class TaxPayPCItem : public BusinessObjectImpl<ITaxPayG3PCItem> {
 public:
  TaxPayPCItem();
  static const PropList& ClassProps();
  std::string ClassName() const override { return "TTaxPayG3PCItem"; }
  Ref<ITaxPayG3ZSPMItems> ZSPMItems() override { return levyItems_; }
  std::string KKFKBZName(int32_t flag) override;

  std::string WYSBH, YZPZXH, SDYF, BBLB, DZSPHM, KKFHDM, KKFHMC;
  DateTime JKQX = kPayNoDate, JKRQ = kPayNoDate;
  std::string JKXX, SFXYH;
  Currency SJYNSE, SJYJSE, YBTSEHJ, YJSEHJ;
  int32_t KKFKBZ = 0, KKFKTBBZ = 0;

 private:
  Ref<ITaxPayG3ZSPMItems> levyItems_;
};

class TaxPayPCItems : public ItemsImpl<ITaxPayG3PCItems> {
 public:
  TaxPayPCItems() = default;
  Ref<ITaxPayG3PCItem> Item(int32_t index) override { return ItemAs<ITaxPayG3PCItem>(index); }
  Ref<ITaxPayG3PCItem> NewItem() override;
  int32_t IndexOfWYSBH(const std::string& wysbh) override;
  int32_t IndexOfYZPZXH(const std::string& yzpzxh) override;

 private:
  // The first batch whose text value `name` equals value; -1 when none.
  int32_t IndexOfText(const char* name, const std::string& value);
};

class TaxPayCondition : public BusinessObjectImpl<ITaxPayG3Condition> {
 public:
  TaxPayCondition();
  static const PropList& ClassProps();
  std::string ClassName() const override { return "TTaxPayG3Condition"; }

  int32_t KKFKBZ = -1;
  std::string SDYF_Q, SDYF_Z;
  DateTime JKRQ_Q = kPayNoDate, JKRQ_Z = kPayNoDate;
};

class TaxPayPayer : public BusinessObjectImpl<ITaxPayG3Payer> {
 public:
  TaxPayPayer();
  static const PropList& ClassProps();
  std::string ClassName() const override { return "TTaxPayG3Payer"; }

  std::string DJXH, SFXYH, ZGSWJGDM;
};

// The display texts of the deduction feedback flags (data/dicts/kkfkbz.csv,
// read once); the number itself for a flag without one.
std::string DeductionFlagName(int32_t flag);

}  // namespace kq::host
