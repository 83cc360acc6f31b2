// IKjywrInfo: the current withholding agent. IPeriodVars: the current period.
#pragma once

#include <string>

#include "kq/com.h"

namespace kq {

struct IKjywrInfo : IUnknown {
  using Base = IUnknown;
  static constexpr Guid IID = {0x5A1E7B22, 0x4C3D, 0x4E5F, {0x90, 0xA1, 0xB2, 0xC3, 0xD4, 0xE5, 0xF6, 0x07}};
  virtual std::string IndustryCode() = 0;           // 21: hyDm
  virtual std::string RegistrationType() = 0;       // 23: djzclxDm
  virtual int32_t KJYWRID() = 0;                    // 24
  virtual std::string LegalRepresentative() = 0;    // 25: fddbrxm
  virtual std::string HandlingPerson() = 0;         // 27: jbrxm
  virtual std::string TaxOfficeCode() = 0;          // 28: zgswjgDm, slswjgDm, swjgdm
  virtual std::string RegistrationSeq() = 0;        // 30: registration sequence number
  virtual std::string TaxOfficeName() = 0;          // 32: slswjgMc
  virtual std::string NSRSBH() = 0;                 // 33: taxpayer identification number
  virtual std::string SWDJZH() = 0;                 // 34: tax registration number
  virtual bool IndustryFlag() = 0;                  // 36: kjywrsshybz
  virtual std::string TaxAdministrator() = 0;       // 40: ssglyDm
  virtual std::string Name() = 0;                   // 41
  virtual std::string TaxSubOffice() = 0;           // 42: zgswskfjDm
  virtual std::string Affiliation() = 0;            // 45: dwlsgxDm
  virtual std::string BureauUnitNo() = 0;           // 46: envelope "btfdwbh"
  virtual std::string FilingAccount() = 0;          // 47: envelope "dzbszhh"
  // The department mode: 1 when the agent declares per department.
  virtual int32_t DeclareMode() = 0;                // 121
  virtual bool DepartmentChosen() = 0;              // 122
  virtual std::string DepartmentCode() = 0;         // 123
  virtual std::string DepartmentName() = 0;         // 124
};

struct IPeriodVars : IUnknown {
  using Base = IUnknown;
  static constexpr Guid IID = {0x5A1E7B23, 0x4C3D, 0x4E5F, {0x90, 0xA1, 0xB2, 0xC3, 0xD4, 0xE5, 0xF6, 0x07}};
  virtual std::string CurrentTaxMonth() = 0;        // 10: "yyyymm"
  virtual std::string CurrentWithholdMonth() = 0;   // 11: the latest declarable month
  virtual std::string LimitMonth() = 0;             // 12: the limit month of declaration
};

}  // namespace kq
