/*
 * Turns a query condition into a month range, an SQL filter and a test for the default load. The
 * filter is a run of fragments that each begin with AND, so the calling statement needs a WHERE
 * term before it.
 */
#include "src/taxmgr/condition_sql.h"

#include "kq/base/format_sql.h"
#include "kq/base/month.h"
#include "src/frame/services.h"

namespace kq {

void GetPeriodRange(IJWRYNDSBQueryCondition* condition, std::string& from, std::string& to) {
  const std::string current = Period()->CurrentTaxMonth();
  from = condition ? condition->GetQSRQ() : "";
  to = condition ? condition->GetZZRQ() : "";
  if (from.empty()) from = current;
  if (to.empty()) to = current;
}

std::string ConditionToSQL(IJWRYNDSBQueryCondition* condition) {
  // No condition means the current month alone. A condition with an empty month adds no bound on
  // that side, whereas GetPeriodRange fills it in.
  if (!condition) return FormatSQL(" AND SDYF = %q", {Period()->CurrentTaxMonth()});
  std::string filter;
  auto add = [&](const std::string& value, const char* fragment) {
    if (!value.empty()) filter += FormatSQL(fragment, {value});
  };
  // The name and the document number match anywhere in the text, taken
  // literally: "%", "_" and the escape character itself are escaped.
  auto addContains = [&](const std::string& value, const char* fragment) {
    if (value.empty()) return;
    std::string literal;
    for (char c : value) {
      // For 5%_a the loop gives 5\%\_a, and the pattern becomes %5\%\_a%.
      if (c == '%' || c == '_' || c == '\\') literal += '\\';
      literal += c;
    }
    filter += FormatSQL(fragment, {"%" + literal + "%"});
  };
  add(condition->GetBBLB(), " AND A.BBLB = %q ");
  addContains(condition->GetXM(), " AND B.XM LIKE %q ESCAPE '\\'");
  add(condition->GetZZLX(), " AND B.ZZLX = %q ");
  addContains(condition->GetZZHM(), " AND B.ZZHM LIKE %q ESCAPE '\\'");
  add(condition->GetGJ(), " AND B.GJ = %q ");
  add(condition->GetQSRQ(), " AND A.SDYF >= %q");
  add(condition->GetZZRQ(), " AND A.SDYF <= %q");
  return filter;
}

bool IsDefaultCondition(IJWRYNDSBQueryCondition* condition) {
  if (!condition) return true;
  const std::string current = Period()->CurrentTaxMonth();
  // Covers the same seven fields that ConditionToSQL filters by; a field added there needs its
  // test here, or a narrowed load would pass for the default one.
  return SameMonth(condition->GetQSRQ(), current) && SameMonth(condition->GetZZRQ(), current) &&
         condition->GetBBLB().empty() && condition->GetXM().empty() && condition->GetZZLX().empty() &&
         condition->GetZZHM().empty() && condition->GetGJ().empty();
}

}  // namespace kq
