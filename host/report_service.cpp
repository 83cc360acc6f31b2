#include "host/report_service.h"

#include "host/db_rows.h"
#include "host/host_access.h"
#include "host/tax_item_reader.h"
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

ReturnsQuery ReportService::QueryOf(const TaxQueryCondition* c) const {
  ReturnsQuery q;
  q.many = !c || c->nsrid.empty();
  q.args = {static_cast<int64_t>(CurrentAgentId())};
  std::string filter;
  const auto where = [&](const char* test, const std::string& value) {
    if (value.empty()) return;
    filter += test;
    q.args.push_back(value);
  };
  if (c) {
    // Every taxpayer's returns are read in the order of the taxpayer index
    // instead of sorting a whole year first: item and month are then tested
    // on each index entry ("+" keeps them from choosing another index).
    where(q.many ? " AND +SDXM = ?" : " AND SDXM = ?", c->sdxm);
    where(" AND NSRID = ?", c->nsrid);
    where(q.many ? " AND +SDYF >= ?" : " AND SDYF >= ?", c->firstMonth);
    where(q.many ? " AND +SDYF <= ?" : " AND SDYF <= ?", c->lastMonth);
  }
  q.from = FormatSQL("FROM %s WHERE KJYWRID = ?%s", {Table(), filter});
  return q;
}

std::string ReturnsQuery::Select() const { return FormatSQL("SELECT * %s ORDER BY NSRID, SDXM, SDYF", {from}); }

bool ReportService::LoadItems(Ref<ITaxItems>& items, bool, int32_t, ITaxQueryCondition* condition,
                              IProgressView* progress, int32_t) {
  if (items)
    items->Clear();
  else
    items = NewItems();
  auto* c = dynamic_cast<TaxQueryCondition*>(condition);
  if (condition && !c) return false;  // a condition of another kind selects nothing known
  try {
    const ReturnsQuery query = QueryOf(c);
    const std::string sql = query.Select();
    // One taxpayer's returns are few: they are held, read with the
    // connection's compiled statement. Every taxpayer's returns are many:
    // they are read forward, so that the year is not held twice, as rows and
    // as items.
    IDBMechanism& db = *HostDB();
    Ref<IDBQuery> q = query.many ? OpenForwardQuery(db, sql, query.args) : OpenQuery(db, sql, query.args);
    if (progress) {
      progress->PrepareSteps();
      progress->SetMax(query.many ? CountOf(db, FormatSQL("SELECT COUNT(*) %s", {query.from}), query.args)
                                  : q->RecordCount());
      progress->StartSteps();
    }
    TaxItemReader reader(*q);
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
