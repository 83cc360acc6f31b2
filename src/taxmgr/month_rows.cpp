// The thirteen rows of a summary: twelve wages and salaries rows (XHBS 0 to
// 11) and the annual one-time bonus row (XHBS 12). A row stored before is
// taken as it is; a missing one is built from the host's prior item of its
// period, or empty.
#include <array>
#include <cstdlib>

#include "kq/base/format.h"
#include "kq/base/month.h"
#include "src/frame/log.h"
#include "src/frame/services.h"
#include "src/records/tax_detail_items.h"
#include "src/records/tax_keys.h"
#include "src/taxmgr/month_rows.h"

namespace kq {

namespace {

constexpr const char* kTaxFailedText = "纳税人【%s】所得月份【%s】的税款无法计算：%s";
// What a formula that fails without logging a reason gives (no formula for
// the row's income item and tax-burden mode, or for its calculation kind).
constexpr const char* kNoFormulaText = "找不到对应的计算公式，请检查！";

// The months of a year, made once for the year in use: each "yyyymm" with
// its days "yyyymm01_yyyymmdd", as the keys of its rows hold them.
struct YearMonths {
  int32_t year = 0;
  std::array<std::string, 12> months;
  std::array<std::string, 12> days;
};

const YearMonths& MonthsOf(int32_t year) {
  thread_local YearMonths made;
  if (made.year != year || made.months[0].empty()) {
    for (size_t m = 0; m < 12; ++m) {
      made.months[m] = Month(year, static_cast<int32_t>(m) + 1).Text();
      made.days[m].clear();
      static_cast<void>(AppendMonthDays(made.days[m], made.months[m]));  // a month of the year: always one
    }
    made.year = year;
  }
  return made;
}

// The days of a year "yyyymmdd_yyyymmdd" (by the host), made once for the
// year in use.
const std::string& YearDaysOf(int32_t year) {
  thread_local int32_t madeFor = 0;
  thread_local std::string days;
  if (madeFor != year || days.empty()) {
    days = PriorYearDays(year);
    madeFor = year;
  }
  return days;
}

// The prior item with the key, or null.
Ref<ITaxItem> FindItem(ITaxItems* items, const std::string& key) {
  if (!items) return {};
  const int32_t at = items->IndexOfKey(key);
  return at >= 0 ? items->GetTaxItem(at) : Ref<ITaxItem>();
}

// The stored row with the key (of the hash keyHash), or null; own: rows as
// this module's collection, or null.
Ref<IJWRYNDSBTaxDetailItem> FindStoredRow(IJWRYNDSBTaxDetailItems* rows, TJWRYNDSBTaxDetailItems* own,
                                          const std::string& key, uint64_t keyHash) {
  if (!rows) return {};
  if (own) {
    const int32_t at = own->IndexOfKey(key, keyHash);
    return at >= 0 ? Ref<IJWRYNDSBTaxDetailItem>(own->FoundRow(at)) : Ref<IJWRYNDSBTaxDetailItem>();
  }
  const int32_t at = rows->IndexOfUniqueID(key);
  return at >= 0 ? rows->GetDetail(at) : Ref<IJWRYNDSBTaxDetailItem>();
}

// A new row of the summary: the prior item's values when there is one, else
// the agent, the month and the income item; HZID, BBLB and SDYF from the
// summary.
Ref<IJWRYNDSBTaxDetailItem> NewSummaryRow(DetailFactory makeDetail, IJWRYNDSBTaxSummaryItem* summary,
                                          ITaxItem* prior, const std::string& month, const std::string& sdxm) {
  Ref<IJWRYNDSBTaxDetailItem> row = makeDetail();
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

std::string AssembleMonthRows(DetailFactory makeDetail, IJWRYNDSBTaxSummaryItem* summary, int32_t year,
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
  // New summaries have no stored rows: no key to look for.
  IJWRYNDSBTaxDetailItems* stored = from.stored && from.stored->GetCount() > 0 ? from.stored : nullptr;
  // This module's collections take a key's hash made once for both: the
  // search of the stored rows and the entry of the row found.
  auto* ownStored = dynamic_cast<TJWRYNDSBTaxDetailItems*>(stored);
  auto* ownRows = dynamic_cast<TJWRYNDSBTaxDetailItems*>(rows.get());

  // The stored row of the key (of the hash keyHash), or a new one from the
  // prior item.
  auto rowOf = [&](const std::string& key, uint64_t keyHash, const std::string& month, const std::string& sdxm,
                   ITaxItem* prior, int32_t xhbs) {
    Ref<IJWRYNDSBTaxDetailItem> row =
        stored ? FindStoredRow(stored, ownStored, key, keyHash) : Ref<IJWRYNDSBTaxDetailItem>();
    const bool isStored = static_cast<bool>(row);
    if (!isStored) row = NewSummaryRow(makeDetail, summary, prior, month, sdxm);
    row->SetIsTemp(from.allTemp || isStored);
    row->SetXHBS(xhbs);
    row->SetIsExistGZXJ(prior != nullptr);
    // A stored row this module's collection found by the key holds it, so
    // the key's hash is its own.
    if (isStored && ownStored && ownRows) ownRows->AddItem(row.get(), keyHash);
    else if (rows) rows->AddItem(row.get());
    return row;
  };

  // The first row whose tax cannot be computed, with what its formula
  // logged; the rows after it are still computed.
  std::string taxFailure;
  auto computeTax = [&](IJWRYNDSBTaxDetailItem* row, ITaxItem* wage) {
    LoggedErrors logged;
    if (row->CalcTax(0, wage) == 0 || !taxFailure.empty()) return;
    taxFailure = Format(kTaxFailedText, taxpayer ? taxpayer->XM().c_str() : "", row->GetMXSDYF().c_str(),
                        logged.Last().empty() ? kNoFormulaText : logged.Last().c_str());
  };

  // The twelve months' keys differ only at their ends: each is its stem
  // and the month, written into one text.
  const YearMonths& texts = MonthsOf(year);
  std::string priorKey = nsrid + '_' + wageCode + '_';
  const size_t priorStem = priorKey.size();
  std::string rowKey = stored ? DetailKey{kjywrid, wyid, wageCode, {}, true}.Text() : std::string();
  const size_t rowStem = rowKey.size();
  for (size_t i = 0; i < 12; ++i) {
    const std::string& month = texts.months[i];
    priorKey.resize(priorStem);
    priorKey += texts.days[i];
    Ref<ITaxItem> wage = FindItem(from.wages, priorKey);
    if (wage && from.listWages && wageList) wageList->AddTaxItem(wage.get());
    uint64_t keyHash = 0;
    if (stored) {
      rowKey.resize(rowStem);
      rowKey += month;
      keyHash = DetailKeyHash(rowKey);
    }
    Ref<IJWRYNDSBTaxDetailItem> row = rowOf(rowKey, keyHash, month, wageCode, wage.get(), static_cast<int32_t>(i));
    if (from.computeTax) computeTax(row.get(), nullptr);
  }

  summary->SetBonusItem(from.bonus);
  const std::string bonusMonth = Month::OfDate(summary->GetZZRQ()).Text();
  const std::string bonusKey =
      stored ? DetailKey{kjywrid, wyid, bonusCode, bonusMonth, bonusCode == wageCode}.Text() : std::string();
  Ref<IJWRYNDSBTaxDetailItem> row =
      rowOf(bonusKey, stored ? DetailKeyHash(bonusKey) : 0, bonusMonth, bonusCode, from.bonus, 12);
  if (from.computeTax) {
    // The companion is the taxpayer's wage item of the row's SDYF, the
    // declaration month; without one the bonus row's tax is not computed.
    if (Ref<ITaxItem> wage = FindItem(from.wages, PriorMonthKey(nsrid, wageCode, row->GetSDYF())))
      computeTax(row.get(), wage.get());
  }
  return taxFailure;
}

namespace {

// The assembly from the manager's bulk prior data and stored rows.
std::string AssembleFromPriorData(DetailFactory makeDetail, ITaxItems* priorWage, ITaxItems* priorBonus,
                           IJWRYNDSBTaxDetailItems* stored, IJWRYNDSBTaxSummaryItem* summary, int32_t year,
                           bool computeTax) {
  Ref<INsrItem> taxpayer = summary->GetTaxpayer();
  Ref<ITaxItem> bonus = FindItem(
      priorBonus, PriorYearKey(taxpayer ? taxpayer->NSRID() : std::string(), SDXMDict()->BonusCode(), YearDaysOf(year)));
  RowSources from;
  from.wages = priorWage;
  from.bonus = bonus.get();
  from.stored = stored;
  from.listWages = true;
  from.computeTax = computeTax;
  return AssembleMonthRows(makeDetail, summary, year, from);
}

}  // namespace

Status BuildMonthRows(DetailFactory makeDetail, ITaxItems* priorWage, ITaxItems* priorBonus,
                      IJWRYNDSBTaxDetailItems* stored, IJWRYNDSBTaxSummaryItem* summary) {
  // The annual category settles the year before the declaration month, the
  // other category the declaration month's own year.
  Ref<IBBLBCodeDict> categories = BBLBDict();
  const std::string bblb = summary->GetBBLB();
  const int32_t year = YearOfMonth(summary->GetSDYF());
  if (bblb == categories->AnnualCode()) {
    static_cast<void>(AssembleFromPriorData(makeDetail, priorWage, priorBonus, stored, summary, year - 1, false));
  } else if (bblb == categories->OtherCode()) {
    static_cast<void>(AssembleFromPriorData(makeDetail, priorWage, priorBonus, stored, summary, year, false));
  } else {
    return Status::Error(kErrCaught, Format("[TJWRYNDSBTaxManager.BuildMonthRows]%s不是有效的报表类别", bblb.c_str()));
  }
  return Status::Ok();
}

std::string BuildMonthRowsNew(DetailFactory makeDetail, ITaxItems* priorWage, ITaxItems* priorBonus,
                              IJWRYNDSBTaxDetailItems* stored, IJWRYNDSBTaxSummaryItem* summary) {
  const int32_t year = std::atoi(summary->GetSBND().c_str());
  return AssembleFromPriorData(makeDetail, priorWage, priorBonus, stored, summary, year, true);
}

}  // namespace kq
