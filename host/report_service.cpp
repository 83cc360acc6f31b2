#include "host/report_service.h"

#include "host/db_rows.h"
#include "host/host_access.h"
#include "host/tax_items.h"
#include "kq/base/format_sql.h"
#include "kq/errors.h"
#include "kq/progress_view.h"

namespace kq::host {

Ref<ITaxItems> ReportService::NewItems() { return MakeRef<TTaxItems>(); }

Ref<ITaxQueryCondition> ReportService::NewCondition(int32_t) { return MakeRef<TaxQueryCondition>(); }

Ref<TTaxItem> ReportService::MakeItem(const std::string& sdxm, const HostDictionaries& d, int32_t kjywrid) const {
  Ref<TTaxItem> item = MakeRef<TTaxItem>(kind_ == ReturnKind::Bonus);
  item->SetPropTextNamed("KJYWRID", std::to_string(kjywrid));
  item->SetPropTextNamed("SDXM", sdxm);
  item->SetPropTextNamed("YXLZJZBL", std::to_string(d.defaultDonationCode));
  if (const IncomeItem* income = d.IncomeItemOf(sdxm))
    item->SetPropValue(item->IndexOfPropNamed("FYKCBZ"), income->standardDeduction);
  return item;
}

Ref<ITaxItem> ReportService::NewItem(const std::string& sdxm) {
  return MakeItem(sdxm, *CurrentDictionaries(), CurrentAgentId());
}

bool ReportService::LoadItems(Ref<ITaxItems>& items, bool, int32_t, ITaxQueryCondition* condition,
                              IProgressView* progress, int32_t) {
  if (items)
    items->Clear();
  else
    items = NewItems();
  auto* c = dynamic_cast<TaxQueryCondition*>(condition);
  if (condition && !c) return false;  // a condition of another kind selects nothing known
  try {
    std::string filter;
    std::vector<DBValue> args = {static_cast<int64_t>(CurrentAgentId())};
    const auto where = [&](const char* test, const std::string& value) {
      if (value.empty()) return;
      filter += test;
      args.push_back(value);
    };
    if (c) {
      where(" AND SDXM = ?", c->sdxm);
      where(" AND NSRID = ?", c->nsrid);
      where(" AND SDYF >= ?", c->firstMonth);
      where(" AND SDYF <= ?", c->lastMonth);
    }
    const std::string rows = FormatSQL("FROM %s WHERE KJYWRID = ?%s", {Table(), filter});
    const std::string sql = FormatSQL("SELECT * %s ORDER BY NSRID, SDXM, SDYF", {rows});
    // One taxpayer's returns are few: they are held, read with the
    // connection's compiled statement. Every taxpayer's returns are many:
    // they are read forward, so that the year is not held twice, as rows and
    // as items.
    const bool many = !c || c->nsrid.empty();
    IDBMechanism& db = *HostDB();
    Ref<IDBQuery> q = many ? OpenForwardQuery(db, sql, args) : OpenQuery(db, sql, args);
    if (progress) {
      progress->PrepareSteps();
      progress->SetMax(many ? CountOf(db, FormatSQL("SELECT COUNT(*) %s", {rows}), args) : q->RecordCount());
      progress->StartSteps();
    }
    RowReader reader(*q, TTaxItem::ClassProps());
    int32_t i = 0;
    for (; !q->Eof(); q->Next()) {
      Ref<TTaxItem> item = MakeRef<TTaxItem>(kind_ == ReturnKind::Bonus);
      reader.Fill(*item);
      item->Shrink();
      items->Add(item.get());
      if (progress) progress->SetPosition(++i);
    }
    ReadThrough(*q, sql);
    return true;
  } catch (const std::exception&) {
    items->Clear();  // no part of a failed load is taken for the whole
    return false;
  }
}

}  // namespace kq::host
