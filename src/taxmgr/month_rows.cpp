// The thirteen rows of a summary: twelve wages and salaries rows (XHBS 0 to
// 11) and the annual one-time bonus row (XHBS 12). A row stored before is
// taken as it is; a missing one is built from the host's prior item of its
// period, or empty.
#include <cstdlib>

#include "kq/base/format.h"
#include "kq/base/month.h"
#include "src/frame/services.h"
#include "src/records/tax_keys.h"
#include "src/taxmgr/month_rows.h"
#include "src/taxmgr/tax_manager.h"

namespace kq {

namespace {

// The prior item with the key, or null.
Ref<ITaxItem> FindItem(ITaxItems* items, const std::string& key) {
  if (!items) return {};
  const int32_t at = items->IndexOfKey(key);
  return at >= 0 ? items->GetTaxItem(at) : Ref<ITaxItem>();
}

// The stored row with the key, or null.
Ref<IJWRYNDSBTaxDetailItem> FindStoredRow(IJWRYNDSBTaxDetailItems* rows, const std::string& key) {
  if (!rows) return {};
  const int32_t at = rows->IndexOfUniqueID(key);
  return at >= 0 ? rows->GetDetail(at) : Ref<IJWRYNDSBTaxDetailItem>();
}

// A new row of the summary: the prior item's values when there is one, else
// the agent, the month and the income item; HZID, BBLB and SDYF from the
// summary.
Ref<IJWRYNDSBTaxDetailItem> NewSummaryRow(TJWRYNDSBTaxManager& manager, IJWRYNDSBTaxSummaryItem* summary,
                                          ITaxItem* prior, const std::string& month, const std::string& sdxm) {
  Ref<IJWRYNDSBTaxDetailItem> row = manager.MakeDetail();
  if (prior) {
    row->AssignedOtherTax(prior);
  } else {
    row->SetKJYWRID(Agent()->KJYWRID());
    row->SetMXSDYF(month);
    row->SetSDXM(sdxm);
  }
  row->SetHZID(summary->GetWYID());
  row->SetBBLB(summary->GetBBLB());
  row->SetSDYF(summary->GetSDYF());
  return row;
}

}  // namespace

void AssembleMonthRows(TJWRYNDSBTaxManager& manager, IJWRYNDSBTaxSummaryItem* summary, int32_t year,
                       const RowSources& from) {
  Ref<INsrItem> taxpayer = summary->GetTaxpayer();
  const std::string nsrid = taxpayer ? taxpayer->NSRID() : std::string();
  const int32_t kjywrid = summary->GetKJYWRID();
  const std::string wyid = summary->GetWYID();
  Ref<ITaxItems> wageList = summary->GetWageItems();
  Ref<IJWRYNDSBTaxDetailItems> rows = summary->GetDetailItems();
  if (from.listWages && wageList) wageList->Clear();
  if (rows) rows->Clear();
  Ref<ISDXMCodeDict> items = SDXMDict();
  const std::string wageCode = items->WageCode();
  const std::string bonusCode = items->BonusCode();

  // The stored row of the key, or a new one from the prior item.
  auto rowOf = [&](const std::string& month, const std::string& sdxm, ITaxItem* prior, int32_t xhbs) {
    Ref<IJWRYNDSBTaxDetailItem> row = FindStoredRow(from.stored, DetailRowKey(kjywrid, wyid, sdxm, month));
    const bool stored = static_cast<bool>(row);
    if (!stored) row = NewSummaryRow(manager, summary, prior, month, sdxm);
    row->SetIsTemp(from.allTemp || stored);
    row->SetXHBS(xhbs);
    row->SetIsExistGZXJ(prior != nullptr);
    if (rows) rows->AddItem(row.get());
    return row;
  };

  for (int32_t i = 0; i < 12; ++i) {
    const std::string month = Month(year, i + 1).Text();
    Ref<ITaxItem> wage = FindItem(from.wages, PriorMonthKey(nsrid, wageCode, month));
    if (wage && from.listWages && wageList) wageList->AddTaxItem(wage.get());
    Ref<IJWRYNDSBTaxDetailItem> row = rowOf(month, wageCode, wage.get(), i);
    // A formula that fails has logged why; the row keeps what it was built with.
    if (from.computeTax) static_cast<void>(row->CalcTax(0, nullptr));
  }

  summary->SetBonusItem(from.bonus);
  Ref<IJWRYNDSBTaxDetailItem> row = rowOf(Month::OfDate(summary->GetZZRQ()).Text(), bonusCode, from.bonus, 12);
  if (from.computeTax) {
    // The companion is the taxpayer's wage item of the row's SDYF, the
    // declaration month.
    if (Ref<ITaxItem> wage = FindItem(from.wages, PriorMonthKey(nsrid, wageCode, row->GetSDYF())))
      static_cast<void>(row->CalcTax(0, wage.get()));
  }
}

namespace {

// The assembly from the manager's bulk prior data and stored rows.
void AssembleFromPriorData(TJWRYNDSBTaxManager& manager, ITaxItems* priorWage, ITaxItems* priorBonus,
                           IJWRYNDSBTaxDetailItems* stored, IJWRYNDSBTaxSummaryItem* summary, int32_t year,
                           bool computeTax) {
  Ref<INsrItem> taxpayer = summary->GetTaxpayer();
  Ref<ITaxItem> bonus =
      FindItem(priorBonus, PriorYearKey(taxpayer ? taxpayer->NSRID() : std::string(), SDXMDict()->BonusCode(), year));
  RowSources from;
  from.wages = priorWage;
  from.bonus = bonus.get();
  from.stored = stored;
  from.listWages = true;
  from.computeTax = computeTax;
  AssembleMonthRows(manager, summary, year, from);
}

}  // namespace

void TJWRYNDSBTaxManager::BuildMonthRows(ITaxItems* priorWage, ITaxItems* priorBonus,
                                         IJWRYNDSBTaxDetailItems* stored, IJWRYNDSBTaxSummaryItem* summary) {
  // The annual category settles the year before the declaration month, the
  // other category the declaration month's own year.
  Ref<IBBLBCodeDict> categories = BBLBDict();
  const std::string bblb = summary->GetBBLB();
  const int32_t year = YearOfMonth(summary->GetSDYF());
  if (bblb == categories->AnnualCode()) {
    AssembleFromPriorData(*this, priorWage, priorBonus, stored, summary, year - 1, false);
  } else if (bblb == categories->OtherCode()) {
    AssembleFromPriorData(*this, priorWage, priorBonus, stored, summary, year, false);
  } else {
    lastError_->SetError(kErrCaught, Format("%s不是有效的报表类别", bblb.c_str()));
  }
}

void TJWRYNDSBTaxManager::BuildMonthRowsNew(ITaxItems* priorWage, ITaxItems* priorBonus,
                                            IJWRYNDSBTaxDetailItems* stored, IJWRYNDSBTaxSummaryItem* summary) {
  const int32_t year = std::atoi(summary->GetSBND().c_str());
  AssembleFromPriorData(*this, priorWage, priorBonus, stored, summary, year, true);
}

}  // namespace kq
