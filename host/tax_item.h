// A monthly wage return item (a row of GZXJSBB) or annual-bonus return item
// (a row of QNYCXJJSBB) as a business object: every column is a property of the
// same name; amounts and day counts are Currency.
#pragma once

#include "kq/base/business_object.h"
#include "kq/host/report_manager.h"

namespace kq::host {

// The key of a return item: "NSRID_SDXM_first_last" with the first and last
// day of its period as yyyyMMdd; the period is the month of `month`
// ("yyyymm"), or its whole year when `yearly`. Both days are empty when
// `month` is no month.
std::string TaxItemKey(const std::string& nsrid, const std::string& sdxm, const std::string& month, bool yearly);

class TTaxItem : public BusinessObjectImpl<ITaxItem> {
 public:
  // yearly: an annual-bonus item, whose key covers the year of its month.
  explicit TTaxItem(bool yearly);
  static const PropList& ClassProps();
  std::string ClassName() const override { return "TTaxItem"; }

  std::string SDYF() override { return sdyf_; }
  std::string SDXM() override { return sdxm_; }
  Currency SRE() override { return sre_; }
  Currency FYKCBZ() override { return fykcbz_; }
  Currency ZYKCJZE() override { return zykcjze_; }
  Currency IncomeAmount() override { return sre_; }
  void SetDataKind(int32_t value) override { dataKind_ = value; }
  void SetCalculated(bool value) override { calculated_ = value; }
  Currency MSSD() override { return mssd_; }
  void SetMSSD(Currency value) override { mssd_ = value; }
  Currency SQKCXMHJ() override { return sqkcxmhj_; }
  void SetSQKCXMHJ(Currency value) override { sqkcxmhj_ = value; }

  std::string Key() const { return TaxItemKey(nsrid_, sdxm_, sdyf_, yearly_); }
  bool Yearly() const { return yearly_; }
  int32_t DataKind() const { return dataKind_; }
  bool Calculated() const { return calculated_; }

 private:
  bool yearly_;
  int32_t dataKind_ = 0;     // what the settlement passes when it converts a row
  bool calculated_ = false;  // whether the item's tax is computed

  int32_t kjywrid_ = 0;
  std::string nsrid_, sdyf_, sdxm_;
  Currency sre_, sre_jn_, sre_jw_;
  Currency jnjzts_, jwgxts_, jwgrxjts_, jwpxts_, qtts_, jngzts_, jwgzts_;
  Currency zfbt_, hsbt_, xyf_, bqf_, ccbt_, tqf_, yypxf_, znjyf_, qtfy_;
  Currency jnsdjnzf_, jnsdjwzf_, jwsdjnzf_, jwsdjwzf_;
  int32_t skfdfs_ = 0;
  Currency gzfdse_, gzfdbl_, sqkcxmhj_, fykcbz_, sjjze_;
  std::string yxlzjzbl_;
  Currency zykcjze_, wdkjze_, mssd_, ynssde_, sl_, sskcs_, ynse_, sjynse_, yzjse_;
  int32_t sygs_ = 3;
};

}  // namespace kq::host
