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

struct Assembly {
  TJWRYNDSBTaxManager& manager;
  IJWRYNDSBTaxSummaryItem* summary;
  IJWRYNDSBTaxDetailItems* stored;
  int32_t kjywrid;
  std::string wyid;
  std::string nsrid;

  // The stored row of the key, or a new one from the prior item (or empty
  // with month and code). IsTemp tells which: true for a stored row.
  Ref<IJWRYNDSBTaxDetailItem> Row(const std::string& key, ITaxItem* prior, const std::string& month,
                                  const std::string& sdxm) {
    if (Ref<IJWRYNDSBTaxDetailItem> row = FindStoredRow(stored, key)) {
      row->SetIsTemp(true);
      return row;
    }
    Ref<IJWRYNDSBTaxDetailItem> row = NewSummaryRow(manager, summary, prior, month, sdxm);
    row->SetIsTemp(false);
    return row;
  }
};

// Both assemblies; computeTax is the newer form's.
void AssembleRows(TJWRYNDSBTaxManager& manager, ITaxItems* priorWage, ITaxItems* priorBonus,
                  IJWRYNDSBTaxDetailItems* stored, IJWRYNDSBTaxSummaryItem* summary, int32_t year,
                  bool computeTax) {
  Ref<INsrItem> taxpayer = summary->GetTaxpayer();
  Assembly a{manager, summary, stored, summary->GetKJYWRID(), summary->GetWYID(),
             taxpayer ? taxpayer->NSRID() : std::string()};
  Ref<ITaxItems> wageList = summary->GetWageItems();
  Ref<IJWRYNDSBTaxDetailItems> rows = summary->GetDetailItems();
  if (wageList) wageList->Clear();
  if (rows) rows->Clear();
  Ref<ISDXMCodeDict> items = SDXMDict();
  const std::string wageCode = items->WageCode();
  const std::string bonusCode = items->BonusCode();

  for (int32_t i = 0; i < 12; ++i) {
    const std::string month = Month(year, i + 1).Text();
    Ref<ITaxItem> wage = FindItem(priorWage, PriorMonthKey(a.nsrid, wageCode, month));
    if (wage && wageList) wageList->AddTaxItem(wage.get());
    Ref<IJWRYNDSBTaxDetailItem> row =
        a.Row(DetailRowKey(a.kjywrid, a.wyid, wageCode, month), wage.get(), month, wageCode);
    row->SetXHBS(i);
    row->SetIsExistGZXJ(static_cast<bool>(wage));
    if (rows) rows->AddItem(row.get());
    if (computeTax) row->CalcTax(0, nullptr);
  }

  Ref<ITaxItem> bonus = FindItem(priorBonus, PriorYearKey(a.nsrid, bonusCode, year));
  summary->SetBonusItem(bonus.get());
  Ref<IJWRYNDSBTaxDetailItem> row = a.Row(DetailRowKey(a.kjywrid, a.wyid, bonusCode, ""), bonus.get(),
                                          Month::OfDate(summary->GetZZRQ()).Text(), bonusCode);
  row->SetIsExistGZXJ(static_cast<bool>(bonus));
  row->SetXHBS(12);
  if (rows) rows->AddItem(row.get());
  if (computeTax) {
    // The companion is the taxpayer's wage item of the row's SDYF, the
    // declaration month.
    if (Ref<ITaxItem> wage = FindItem(priorWage, PriorMonthKey(a.nsrid, wageCode, row->GetSDYF())))
      row->CalcTax(0, wage.get());
  }
}

}  // namespace

Ref<IJWRYNDSBTaxDetailItem> NewSummaryRow(TJWRYNDSBTaxManager& manager, IJWRYNDSBTaxSummaryItem* summary,
                                          ITaxItem* prior, const std::string& month, const std::string& sdxm) {
  Ref<IJWRYNDSBTaxDetailItem> row = manager.NewDetailItem();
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

void TJWRYNDSBTaxManager::BuildMonthRows(ITaxItems* priorWage, ITaxItems* priorBonus,
                                         IJWRYNDSBTaxDetailItems* stored, IJWRYNDSBTaxSummaryItem* summary) {
  // The annual category settles the year before the declaration month, the
  // other category the declaration month's own year.
  Ref<IBBLBCodeDict> categories = BBLBDict();
  const std::string bblb = summary->GetBBLB();
  const int32_t year = YearOfMonth(summary->GetSDYF());
  if (bblb == categories->AnnualCode()) {
    AssembleRows(*this, priorWage, priorBonus, stored, summary, year - 1, false);
  } else if (bblb == categories->OtherCode()) {
    AssembleRows(*this, priorWage, priorBonus, stored, summary, year, false);
  } else {
    lastError_->SetError(kErrCaught, Format("%s不是有效的报表类别", bblb.c_str()));
  }
}

void TJWRYNDSBTaxManager::BuildMonthRowsNew(ITaxItems* priorWage, ITaxItems* priorBonus,
                                            IJWRYNDSBTaxDetailItems* stored, IJWRYNDSBTaxSummaryItem* summary) {
  const int32_t year = std::atoi(summary->GetSBND().c_str());
  AssembleRows(*this, priorWage, priorBonus, stored, summary, year, true);
}

}  // namespace kq
