// A taxpayer of the host's register (a row of NSRJCXXZB) as a business
// object: every column is a property of the same name.
#pragma once

#include "kq/base/business_object.h"
#include "kq/host/taxpayer.h"

namespace kq::host {

class TNsrItem : public BusinessObjectImpl<INsrItem> {
 public:
  TNsrItem();
  static const PropList& ClassProps();
  std::string ClassName() const override { return "TNsrItem"; }

  std::string ZZLX() override { return zzlx_; }
  std::string ZZHM() override { return zzhm_; }
  std::string NSRID() override { return nsrid_; }
  std::string XM() override { return xm_; }
  std::string GJ() override { return gj_; }
  DateTime LHSJ() override { return lhsj_; }
  bool SecondFilingFlag() override { return ecsbbz_; }
  int32_t StatusNo() override { return ztbh_; }
  bool ForeignFlag() override { return sfwjry_; }
  std::string EmployerName() override { return jnrzdwmc_; }
  std::string EmployerCode() override { return jnrzdwbm_; }
  std::string EmployerAddress() override { return jnrzdwdz_; }
  std::string EmployerPostcode() override { return jnrzdwyzbm_; }
  std::string ContractorName() override { return jnsgqymc_; }
  std::string ContractorCode() override { return jnsgqybm_; }
  std::string ContractorAddress() override { return jnsgqydz_; }
  std::string ContractorPostcode() override { return jnsgqyyzbm_; }
  std::string DispatcherName() override { return jwpqdwmc_; }
  std::string DispatcherAddress() override { return jwpqdwdz_; }
  std::string OverseasPayerName() override { return jwzffmc_; }
  std::string OverseasPayerAddress() override { return jwzffdz_; }
  std::string OverseasPayerPostcode() override { return jwzffyzbm_; }

  const std::string& Id() const { return nsrid_; }
  // Whether the columns let the taxpayer file the settlement: status 0, a
  // foreign individual, second filing allowed.
  bool Qualifies() const { return ztbh_ == 0 && sfwjry_ && ecsbbz_; }

 private:
  int32_t kjywrid_ = 0;
  std::string nsrid_, xm_, zzlx_, zzhm_, gj_;
  DateTime lhsj_ = 0;  // arrival date; 0 when not known
  std::string nsrsbh_;
  int32_t ztbh_ = 0;    // status number
  bool sfwjry_ = true;  // foreign personnel
  bool ecsbbz_ = true;  // second filing flag
  // The units of the foreign-personnel file: domestic employer, domestic
  // contracting enterprise (name, code, address, postcode), overseas
  // dispatching unit (name, address), overseas payer (name, address, postcode).
  std::string jnrzdwmc_, jnrzdwbm_, jnrzdwdz_, jnrzdwyzbm_;
  std::string jnsgqymc_, jnsgqybm_, jnsgqydz_, jnsgqyyzbm_;
  std::string jwpqdwmc_, jwpqdwdz_;
  std::string jwzffmc_, jwzffdz_, jwzffyzbm_;
};

}  // namespace kq::host
