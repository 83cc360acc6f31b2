/*
 * Turns the tax table file into periods with two bracket tables each, and finds the table for a
 * month and the bracket for an amount. Load groups the rows by month range, checks them and stores
 * the periods in ascending order. The lookups rely on that order and on the open top bracket, and
 * do not check them again.
 */
#include "host/tax_tables.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>

#include "host/data_files.h"
#include "kq/base/format.h"
#include "kq/errors.h"

namespace kq::host {
namespace {

const Month kOpenFirst(1, 1);
const Month kOpenLast(9999, 12);

// Text after the number is refused, and so is a written infinity, so an open bound can come just
// from an empty field.
double Number(const DataTable& t, size_t row, size_t col) {
  const std::string& s = t.Field(row, col);
  char* end = nullptr;
  const double v = std::strtod(s.c_str(), &end);
  if (s.empty() || *end != '\0' || !std::isfinite(v)) t.Fail(row, Format("%s不是数字。", s.c_str()));
  return v;
}

Month MonthField(const DataTable& t, size_t row, size_t col, Month open) {
  const std::string& s = t.Field(row, col);
  if (s.empty()) return open;
  const std::optional<Month> m = Month::Parse(s);
  if (!m) t.Fail(row, Format("%s不是yyyymm格式的月份。", s.c_str()));
  return *m;
}

}  // namespace

// Needs at least one bracket. With bounds 3000 and 12000, an amount of 3000 takes the first
// bracket and 3000.01 the second.
const TaxBracket& TaxTable::BracketOf(double amount) const {
  for (const TaxBracket& b : brackets_)
    if (amount <= b.notExceeding) return b;
  return brackets_.back();
}

const TaxTable* TaxTableSet::TableOf(int kind, Month month) const {
  if ((kind != 2 && kind != 3) || periods_.empty()) return nullptr;
  // The last period starting at or before the month; months before the first
  // period take the first.
  const TaxPeriod* p = &periods_.front();
  // With periods starting 201801 and 201901, month 201812 takes the first. lastMonth is not
  // compared, so a month in a gap between periods takes the earlier one.
  for (const TaxPeriod& q : periods_) {
    if (q.firstMonth > month) break;
    p = &q;
  }
  return kind == 3 ? &p->beforeTax : &p->afterTax;
}

TaxTableSet TaxTableSet::Load(const std::string& dir) {
  enum { kFirst, kLast, kKind, kBound, kRate, kQuick };
  DataTable t(dir, "tax_tables.csv",
              {"first_month", "last_month", "kind", "not_exceeding", "rate_percent", "quick_deduction"});
  std::map<std::pair<Month, Month>, TaxPeriod> byRange;
  std::map<std::pair<Month, Month>, size_t> lastRowOf;
  for (size_t r = 0; r < t.RowCount(); ++r) {
    const Month first = MonthField(t, r, kFirst, kOpenFirst);
    const Month last = MonthField(t, r, kLast, kOpenLast);
    if (first > last) t.Fail(r, "起始月份晚于终止月份。");
    const std::string& kind = t.Field(r, kKind);
    if (kind != "2" && kind != "3") t.Fail(r, Format("税率表种类%s无效，只能是2或3。", kind.c_str()));
    TaxBracket b{};
    b.notExceeding = t.Field(r, kBound).empty() ? std::numeric_limits<double>::infinity() : Number(t, r, kBound);
    b.ratePercent = Number(t, r, kRate);
    b.quickDeduction = Number(t, r, kQuick);
    // Rows of one range share a period wherever they stand in the file; try_emplace leaves an
    // existing period as it is.
    TaxPeriod& p = byRange.try_emplace({first, last}, TaxPeriod{first, last, {}, {}}).first->second;
    TaxTable& table = kind == "3" ? p.beforeTax : p.afterTax;
    if (!table.Empty()) {
      const TaxBracket& prev = table.Brackets().back();
      // Tested before the order of the bounds: no bound can exceed infinity, so the other message
      // would hide the real cause.
      if (std::isinf(prev.notExceeding)) t.Fail(r, "最高一级之后不能再有级距。");
      if (b.notExceeding <= prev.notExceeding) t.Fail(r, "级距上限必须递增。");
    }
    table.Add(b);
    lastRowOf[{first, last}] = r;
  }
  TaxTableSet set;
  for (auto& [range, p] : byRange) {
    const size_t r = lastRowOf[range];
    for (const TaxTable* table : {&p.beforeTax, &p.afterTax})
      if (table->Empty() || !std::isinf(table->Brackets().back().notExceeding))
        t.Fail(r, "每个期间都要有种类2和3的税率表，且最后一级不设上限。");
    // The map is sorted by first month, so comparing with the period before is enough. After a
    // period ending 201812, a start of 201812 overlaps and 201901 passes.
    if (!set.periods_.empty() && set.periods_.back().lastMonth >= p.firstMonth) t.Fail(r, "税率表期间重叠。");
    set.periods_.push_back(std::move(p));
  }
  return set;
}

}  // namespace kq::host
