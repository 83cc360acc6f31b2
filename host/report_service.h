// The wage report and the annual-bonus report of the host: its monthly
// returns in tables GZXJSBB and QNYCXJJSBB, one row per taxpayer, income item
// and month, loaded by query conditions.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "host/dictionaries.h"
#include "host/tax_item.h"
#include "kq/host/database.h"
#include "kq/host/report_manager.h"

namespace kq::host {

enum class ReturnKind { Wage, Bonus };

inline constexpr const char* kWageReturnTable = "GZXJSBB";
inline constexpr const char* kBonusReturnTable = "QNYCXJJSBB";
inline constexpr const char* kReturnTableKey = "NSRID, SDXM, SDYF";

// What LoadItems selects; empty fields select everything.
class TaxQueryCondition : public RefCounted<ITaxQueryCondition> {
 public:
  TaxQueryCondition() = default;
  void SetSDXM(const std::string& code) override { sdxm = code; }
  void SetNSRID(const std::string& id) override { nsrid = id; }
  void SetFirstMonth(const std::string& month) override { firstMonth = month; }
  void SetLastMonth(const std::string& month) override { lastMonth = month; }

  std::string sdxm, nsrid, firstMonth, lastMonth;
};

// The rows a load selects: "FROM ... WHERE ..." with positional values.
struct ReturnsQuery {
  std::string from;
  std::vector<DBValue> args;
  bool many = true;  // every taxpayer's returns, not one taxpayer's
  // The statement of the rows, ordered by taxpayer, item and month.
  std::string Select() const;
};

class ReportService : public RefCounted<IReportService> {
 public:
  explicit ReportService(ReturnKind kind) : kind_(kind) {}

  Ref<ITaxItems> NewItems() override;
  Ref<ITaxQueryCondition> NewCondition(int32_t kind) override;
  // An item of the current agent for the income item: the default donation
  // kind, formula 3 and the item's standard deduction (data/dicts).
  Ref<ITaxItem> NewItem(const std::string& sdxm) override;
  // Clears items (creates them when null) and adds the current agent's
  // returns of the condition's income item, taxpayer and months (first and
  // last included), ordered by taxpayer, item and month. False when the
  // statement failed; flag, mode and reserved select nothing here. The
  // progress view, when given, is stepped through the rows.
  [[nodiscard]] bool LoadItems(Ref<ITaxItems>& items, bool flag, int32_t mode, ITaxQueryCondition* condition,
                 IProgressView* progress, int32_t reserved) override;

  ReturnKind Kind() const { return kind_; }
  const char* Table() const { return kind_ == ReturnKind::Wage ? kWageReturnTable : kBonusReturnTable; }
  // The report's own income item: wages and salaries, or the annual bonus.
  const std::string& ItemCode(const HostDictionaries& d) const {
    return kind_ == ReturnKind::Wage ? d.wageCode : d.bonusCode;
  }
  Ref<TTaxItem> MakeItem(const std::string& sdxm, const HostDictionaries& d, int32_t kjywrid) const;
  // What LoadItems reads for a condition (null: everything).
  ReturnsQuery QueryOf(const TaxQueryCondition* condition) const;

 private:
  ReturnKind kind_;
};

}  // namespace kq::host
