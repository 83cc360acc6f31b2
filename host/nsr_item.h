// A taxpayer of the host's register (a row of NSRJCXXZB) as a business
// object: every column is a property of the same name. Its texts, most of
// them empty, are packed in one string.
#pragma once

#include <string_view>

#include "host/packed_texts.h"
#include "kq/base/business_object.h"
#include "kq/host/taxpayer.h"

namespace kq::host {

class TNsrItem : public BusinessObjectImpl<INsrItem> {
 public:
  TNsrItem();
  static const PropList& ClassProps();
  std::string ClassName() const override { return "TNsrItem"; }

  std::string ZZLX() override { return texts_.Get(kZZLX); }
  std::string ZZHM() override { return texts_.Get(kZZHM); }
  std::string NSRID() override { return texts_.Get(kNSRID); }
  std::string XM() override { return texts_.Get(kXM); }
  std::string GJ() override { return texts_.Get(kGJ); }
  DateTime LHSJ() override { return lhsj_; }
  bool SecondFilingFlag() override { return ecsbbz_; }
  int32_t StatusNo() override { return ztbh_; }
  bool ForeignFlag() override { return sfwjry_; }
  std::string EmployerName() override { return texts_.Get(kJNRZDWMC); }
  std::string EmployerCode() override { return texts_.Get(kJNRZDWBM); }
  std::string EmployerAddress() override { return texts_.Get(kJNRZDWDZ); }
  std::string EmployerPostcode() override { return texts_.Get(kJNRZDWYZBM); }
  std::string ContractorName() override { return texts_.Get(kJNSGQYMC); }
  std::string ContractorCode() override { return texts_.Get(kJNSGQYBM); }
  std::string ContractorAddress() override { return texts_.Get(kJNSGQYDZ); }
  std::string ContractorPostcode() override { return texts_.Get(kJNSGQYYZBM); }
  std::string DispatcherName() override { return texts_.Get(kJWPQDWMC); }
  std::string DispatcherAddress() override { return texts_.Get(kJWPQDWDZ); }
  std::string OverseasPayerName() override { return texts_.Get(kJWZFFMC); }
  std::string OverseasPayerAddress() override { return texts_.Get(kJWZFFDZ); }
  std::string OverseasPayerPostcode() override { return texts_.Get(kJWZFFYZBM); }

  std::string_view Id() const { return texts_.View(kNSRID); }
  // Whether the columns let the taxpayer file the settlement: status 0, a
  // foreign individual, second filing allowed.
  bool Qualifies() const { return ztbh_ == 0 && sfwjry_ && ecsbbz_; }
  // Gives back the room that filling the texts one by one left over.
  void Shrink() { texts_.Shrink(); }

 private:
  // The texts by their place in texts_. The units of the foreign-personnel
  // file: domestic employer, domestic contracting enterprise (name, code,
  // address, postcode), overseas dispatching unit (name, address), overseas
  // payer (name, address, postcode).
  enum TextSlot {
    kNSRID, kXM, kZZLX, kZZHM, kGJ, kNSRSBH,
    kJNRZDWMC, kJNRZDWBM, kJNRZDWDZ, kJNRZDWYZBM, kJNSGQYMC, kJNSGQYBM, kJNSGQYDZ, kJNSGQYYZBM,
    kJWPQDWMC, kJWPQDWDZ, kJWZFFMC, kJWZFFDZ, kJWZFFYZBM, kTextCount
  };

  PackedTexts<kTextCount> texts_;
  DateTime lhsj_ = 0;  // arrival date; 0 when not known
  int32_t kjywrid_ = 0;
  int32_t ztbh_ = 0;    // status number
  bool sfwjry_ = true;  // foreign personnel
  bool ecsbbz_ = true;  // second filing flag
};

}  // namespace kq::host
