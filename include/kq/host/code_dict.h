// ICodeDictService: the host's code dictionaries and tax tables.
#pragma once

#include <string>

#include "kq/com.h"
#include "kq/currency.h"

namespace kq {

struct ICodeDict : IUnknown {
  using Base = IUnknown;
  static constexpr Guid IID = {0x2B8F3C99, 0xB3A4, 0x45C6, {0x07, 0x18, 0x29, 0x3A, 0x4B, 0x5C, 0x6D, 0x7E}};
  virtual std::string NameToCode(const std::string& name) = 0;  // 8: empty when unknown
  virtual std::string CodeToName(const std::string& code) = 0;  // 9: empty when unknown
};

// Identity document types (ZZLX): the local codes with the bureau's codes.
struct IZZLXCodeDict : ICodeDict {
  using Base = ICodeDict;
  static constexpr Guid IID = {0x2B8F3C9F, 0xB3A4, 0x45C6, {0x07, 0x18, 0x29, 0x3A, 0x4B, 0x5C, 0x6D, 0x7E}};
  virtual std::string BureauCode(const std::string& code) = 0;       // empty when unknown
  virtual std::string LocalCode(const std::string& bureauCode) = 0;  // empty when unknown
};

// Report categories (BBLB).
struct IBBLBCodeDict : ICodeDict {
  using Base = ICodeDict;
  static constexpr Guid IID = {0x2B8F3C9A, 0xB3A4, 0x45C6, {0x07, 0x18, 0x29, 0x3A, 0x4B, 0x5C, 0x6D, 0x7E}};
  virtual std::string AnnualCode() = 0;  // 19
  virtual std::string AnnualName() = 0;  // 20
  virtual std::string OtherCode() = 0;   // 21
  virtual std::string OtherName() = 0;   // 22
};

// Income items (SDXM).
struct ISDXMCodeDict : ICodeDict {
  using Base = ICodeDict;
  static constexpr Guid IID = {0x2B8F3C9B, 0xB3A4, 0x45C6, {0x07, 0x18, 0x29, 0x3A, 0x4B, 0x5C, 0x6D, 0x7E}};
  virtual const std::string& WageCode() = 0;        // 43: wages and salaries
  virtual std::string WageReportName() = 0;          // 44: the name of the wage report
  virtual const std::string& BonusCode() = 0;       // 45: annual one-time bonus
  // The bureau's codes of an income item (the declaration files).
  virtual std::string BureauCode(const std::string& sdxm) = 0;
  virtual std::string TaxableItemCode(const std::string& sdxm) = 0;
  // The item without expense deduction (the declaration files write no
  // deduction for it); empty when every item has one.
  virtual const std::string& NoExpenseDeductionCode() = 0;
};

// Tax-burden modes (SKFDFS).
struct IFDFSCodeDict : ICodeDict {
  using Base = ICodeDict;
  static constexpr Guid IID = {0x2B8F3C9C, 0xB3A4, 0x45C6, {0x07, 0x18, 0x29, 0x3A, 0x4B, 0x5C, 0x6D, 0x7E}};
  virtual int32_t HSCode() = 0;    // 19: the employee bears the tax
  virtual int32_t BHSCode() = 0;   // 21: the employer bears all of it
  virtual int32_t DEFDCode() = 0;  // 23: the employer bears a fixed amount
  virtual int32_t BLFDCode() = 0;  // 25: the employer bears a share
  // The bureau's code of a mode (the declaration files); empty when unknown.
  virtual std::string BureauCode(const std::string& code) = 0;
};

// Donation kinds (JZBL).
struct IYXLZJZECodeDict : ICodeDict {
  using Base = ICodeDict;
  static constexpr Guid IID = {0x2B8F3C9D, 0xB3A4, 0x45C6, {0x07, 0x18, 0x29, 0x3A, 0x4B, 0x5C, 0x6D, 0x7E}};
  virtual int32_t FullCode() = 0;     // 19: full deduction
  virtual int32_t CappedCode() = 0;   // 20: capped at 30 %
  virtual int32_t DefaultCode() = 0;  // 21
  // The bureau's code of a kind (the declaration files); empty when unknown.
  virtual std::string BureauCode(const std::string& code) = 0;
};

// Tax tables by period.
struct IJSGSCodeDict : IUnknown {
  using Base = IUnknown;
  static constexpr Guid IID = {0x2B8F3C9E, 0xB3A4, 0x45C6, {0x07, 0x18, 0x29, 0x3A, 0x4B, 0x5C, 0x6D, 0x7E}};
  // 8: the bracket of amount in the table of kind 2 (after tax) or 3 (before
  // tax) of the month; rate in percent. False when there is no such table.
  [[nodiscard]] virtual bool LookupBracket(int32_t kind, const std::string& month, double amount,
                             double& ratePercent, double& quickDeduction) = 0;
  // 9: the item's tax by the before-tax table of the month; rate as a
  // fraction. 0 when the item's table applied.
  [[nodiscard]] virtual int32_t CalcItemTax(const std::string& sdxm, Currency amount, const std::string& month,
                              const std::string& mode, int32_t flag, Currency& tax,
                              double& rate, Currency& quickDeduction) = 0;
  // 14: the flat rate of an item, as a fraction.
  virtual Currency GetItemRate(const std::string& sdxm, const std::string& month) = 0;
};

struct ICodeDictService : IUnknown {
  using Base = IUnknown;
  static constexpr Guid IID = {0x5E66734C, 0xD7F6, 0x412E, {0xBB, 0x11, 0x75, 0xA7, 0x36, 0xE7, 0x87, 0x33}};
  virtual Ref<ICodeDict> ZZLXDict() = 0;                 // 20: identity document types (an IZZLXCodeDict)
  virtual Ref<ISDXMCodeDict> SDXMDict() = 0;             // 21: income items
  virtual Ref<ICodeDict> GJDict() = 0;                   // 22: countries
  virtual Ref<ICodeDict> FormulaDict() = 0;              // 24: formula kinds (JSGS, ZHNS)
  virtual Ref<IJSGSCodeDict> TaxTables() = 0;            // 37
  virtual Ref<IFDFSCodeDict> FDFSDict() = 0;             // 42: tax-burden modes
  virtual Ref<IYXLZJZECodeDict> DonationDict() = 0;      // 52: donation kinds
  virtual Ref<IBBLBCodeDict> BBLBDict() = 0;             // 53: report categories
};

struct IReportFillModeManager : IUnknown {
  using Base = IUnknown;
  static constexpr Guid IID = {0x5F10B84F, 0xFC93, 0x4507, {0x80, 0x8B, 0xEE, 0x15, 0x2B, 0x65, 0xCB, 0x87}};
  virtual std::string GetFillMode() = 0;  // 19: a non-empty text disables the apportioning ratio
};

}  // namespace kq
