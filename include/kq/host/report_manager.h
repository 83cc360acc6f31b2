// IReportManager: the host's wage report and annual-bonus report services,
// their query conditions, item collections and items.
#pragma once

#include <string>

#include "kq/business_object.h"
#include "kq/currency.h"
#include "kq/items.h"

namespace kq {

struct IProgressView;

// A monthly wage (or bonus) return item; its amounts are properties by name.
struct ITaxItem : IBusinessObject {
  using Base = IBusinessObject;
  static constexpr Guid IID = {0x1A7E2B88, 0xA293, 0x44B5, {0xF6, 0x07, 0x18, 0x29, 0x3A, 0x4B, 0x5C, 0x6D}};
  virtual std::string SDYF() = 0;            // 30: month "yyyymm"
  virtual std::string SDXM() = 0;            // 33: income item code
  virtual Currency SRE() = 0;                // 35: the month's income
  virtual Currency FYKCBZ() = 0;             // 40: standard deduction
  virtual Currency ZYKCJZE() = 0;            // 46: deductible donation
  virtual Currency IncomeAmount() = 0;       // 58: the income of the item's month
  virtual void SetDataKind(int32_t value) = 0;         // 66
  virtual void SetCalculated(bool value) = 0;          // 109
  virtual Currency MSSD() = 0;               // 125: tax-exempt income
  virtual void SetMSSD(Currency value) = 0;            // 126
  virtual Currency SQKCXMHJ() = 0;           // 129: pre-tax deduction items
  virtual void SetSQKCXMHJ(Currency value) = 0;        // 130
};

// Items keyed by "NSRID_SDXM_first_last" (the period's days as yyyyMMdd).
struct ITaxItems : IItems {
  using Base = IItems;
  static constexpr Guid IID = {0x1A7E2B89, 0xA293, 0x44B5, {0xF6, 0x07, 0x18, 0x29, 0x3A, 0x4B, 0x5C, 0x6D}};
  virtual Ref<ITaxItem> GetTaxItem(int32_t index) = 0;      // 14: null outside the list
  virtual int32_t IndexOfKey(const std::string& key) = 0;   // 23: -1 when absent
  virtual int32_t AddTaxItem(ITaxItem* item) = 0;           // 27: appends and indexes the key
};

struct ITaxQueryCondition : IUnknown {
  using Base = IUnknown;
  static constexpr Guid IID = {0x1A7E2B8A, 0xA293, 0x44B5, {0xF6, 0x07, 0x18, 0x29, 0x3A, 0x4B, 0x5C, 0x6D}};
  virtual void SetSDXM(const std::string& code) = 0;         // 71
  virtual void SetNSRID(const std::string& nsrid) = 0;       // 75
  virtual void SetFirstMonth(const std::string& month) = 0;  // 76
  virtual void SetLastMonth(const std::string& month) = 0;   // 77
};

// The wage report or the bonus report.
struct IReportService : IUnknown {
  using Base = IUnknown;
  static constexpr Guid IID = {0x1A7E2B8B, 0xA293, 0x44B5, {0xF6, 0x07, 0x18, 0x29, 0x3A, 0x4B, 0x5C, 0x6D}};
  virtual Ref<ITaxItems> NewItems() = 0;                                // 50
  virtual Ref<ITaxQueryCondition> NewCondition(int32_t kind) = 0;       // 54
  virtual Ref<ITaxItem> NewItem(const std::string& sdxm) = 0;           // 55
  // 65: fills items (created when null) with the items matching condition.
  [[nodiscard]] virtual bool LoadItems(Ref<ITaxItems>& items, bool flag, int32_t mode,
                         ITaxQueryCondition* condition, IProgressView* progress,
                         int32_t reserved) = 0;
};

struct IReportManager : IUnknown {
  using Base = IUnknown;
  static constexpr Guid IID = {0xC1810D96, 0xE286, 0x489C, {0x8E, 0x01, 0xEF, 0x12, 0xC6, 0xD8, 0x85, 0x9E}};
  virtual Ref<IReportService> WageReport() = 0;   // 12
  virtual Ref<IReportService> BonusReport() = 0;  // 13
};

}  // namespace kq
