// ITaxNsrManager: the host's taxpayer register. ICZYManager: operators.
#pragma once

#include <string>

#include "kq/business_object.h"
#include "kq/datetime.h"
#include "kq/items.h"

namespace kq {

// A taxpayer of the register; its other attributes are properties by name.
struct INsrItem : IBusinessObject {
  using Base = IBusinessObject;
  static constexpr Guid IID = {0x0F6D1A77, 0x9182, 0x43A4, {0xE5, 0xF6, 0x07, 0x18, 0x29, 0x3A, 0x4B, 0x5C}};
  virtual std::string ZZLX() = 0;       // 24: identity document type
  virtual std::string ZZHM() = 0;       // 25: identity document number
  virtual std::string NSRID() = 0;      // 28
  virtual std::string XM() = 0;         // 30: name
  virtual std::string GJ() = 0;         // 31: country
  virtual DateTime LHSJ() = 0;          // 32: arrival date (0 when not known)
  virtual bool SecondFilingFlag() = 0;  // 49
  virtual int32_t StatusNo() = 0;       // 50: 0 qualifies
  virtual bool ForeignFlag() = 0;       // 133: foreign personnel
  // 148 to 160: the units of the foreign-personnel file.
  virtual std::string EmployerName() = 0;          // 148: domestic employer
  virtual std::string EmployerCode() = 0;          // 149
  virtual std::string EmployerAddress() = 0;       // 150
  virtual std::string EmployerPostcode() = 0;      // 151
  virtual std::string ContractorName() = 0;        // 152: domestic contracting enterprise
  virtual std::string ContractorCode() = 0;        // 153
  virtual std::string ContractorAddress() = 0;     // 154
  virtual std::string ContractorPostcode() = 0;    // 155
  virtual std::string DispatcherName() = 0;        // 156: overseas dispatching unit
  virtual std::string DispatcherAddress() = 0;     // 157
  virtual std::string OverseasPayerName() = 0;     // 158: overseas payer
  virtual std::string OverseasPayerAddress() = 0;  // 159
  virtual std::string OverseasPayerPostcode() = 0; // 160
};

struct INsrItems : IItems {
  using Base = IItems;
  static constexpr Guid IID = {0x0F6D1A78, 0x9182, 0x43A4, {0xE5, 0xF6, 0x07, 0x18, 0x29, 0x3A, 0x4B, 0x5C}};
  virtual Ref<INsrItem> GetNsrItem(int32_t index) = 0;          // 15: null outside the list
  virtual int32_t IndexOfNSRID(const std::string& nsrid) = 0;   // 20: -1 when absent
  virtual int32_t AddNsrItem(INsrItem* item) = 0;               // 24
};

struct ITaxNsrManager : IUnknown {
  using Base = IUnknown;
  static constexpr Guid IID = {0x523BB025, 0x5142, 0x4072, {0x95, 0x13, 0xCB, 0x89, 0x21, 0x8C, 0xAE, 0x6A}};
  virtual Ref<INsrItems> AgentTaxpayers() = 0;  // 10
  virtual Ref<INsrItems> AllTaxpayers() = 0;    // 11
  virtual Ref<INsrItems> NewList() = 0;         // 27
  // 33: sets the identification number of the taxpayer with that document
  // type and number; 0 on success.
  [[nodiscard]] virtual int32_t SetIdentificationNumber(const std::string& zzlx, const std::string& zzhm,
                                          const std::string& nsrsbh) = 0;
};

struct ICZYManager : IUnknown {
  using Base = IUnknown;
  static constexpr Guid IID = {0x847FD422, 0xDE46, 0x450E, {0xAE, 0xD2, 0x36, 0x8B, 0xF7, 0xE2, 0x83, 0x7E}};
  virtual std::string CurrentOperatorName() = 0;  // 19
};

}  // namespace kq
