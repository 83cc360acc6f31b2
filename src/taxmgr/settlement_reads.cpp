#include "src/taxmgr/settlement_reads.h"

#include "kq/base/format_sql.h"
#include "kq/base/month.h"
#include "src/frame/operation.h"
#include "src/frame/progress.h"
#include "src/frame/services.h"
#include "src/frame/sql_exec.h"
#include "src/records/tax_detail_item.h"
#include "src/records/tax_detail_items.h"
#include "src/records/tax_keys.h"
#include "src/records/tax_summary_item.h"
#include "src/records/tax_summary_items.h"
#include "src/taxmgr/settlement_records.h"

namespace kq {

namespace {

constexpr const char* kSummarySelect =
    "SELECT A.* FROM JWRYNDSBHZB A, NSRJCXXZB B WHERE A.KJYWRID = %d  AND A.KJYWRID = B.KJYWRID  AND A.NSRID = "
    "B.NSRID %s";

// Copies column c of the current row into the record's property p as its
// text would (numbers as numbers); through the interface when the record is
// not of the mapped class.
void CopyColumn(IBusinessObject* record, QueryColumns& columns, int32_t c) {
  TBusinessObject* own = record->GetObject();
  if (own && &own->Props() == &columns.Props()) {
    if (const int32_t p = columns.PropertyOf(c); p >= 0) columns.Write(*own, c, p);
  } else if (record->HasProp(columns.Name(c))) {
    record->SetPropTextByName(columns.Name(c), columns.Text(c));
  }
}

}  // namespace

Status ReadSummaryRow(IJWRYNDSBTaxSummaryItem* summary, IDBQuery* query, INsrItems* taxpayers) {
  TBusinessObject* own = summary ? summary->GetObject() : nullptr;
  QueryColumns columns(*query, own ? own->Props() : TBusinessObject::ClassProps());
  return ReadSummaryRow(summary, columns, taxpayers);
}

Status ReadSummaryRow(IJWRYNDSBTaxSummaryItem* summary, QueryColumns& columns, INsrItems* taxpayers) {
  return Guarded("TJWRYNDSBTaxManager.GetItemByDBQuery", [&] {
    // A summary of the mapped class takes its columns as WriteRow writes
    // them, the row taken once (a column of a property that cannot be
    // written would change nothing), unless NSRID names a property too.
    TBusinessObject* own = summary->GetObject();
    bool mapped = own && &own->Props() == &columns.Props();
    for (int32_t c = 0; mapped && c < columns.Count(); ++c)
      mapped = columns.Name(c) != "NSRID" || columns.PropertyOf(c) < 0;
    const DBViewCell* row = columns.CurrentRow();  // read once for every cell
    if (mapped) columns.WriteRow(*own, false, row);
    for (int32_t c = 0; c < columns.Count(); ++c) {
      if (columns.Name(c) == "NSRID") {
        // The taxpayer record, not a property: looked up in the agent's list.
        const int32_t at = taxpayers ? taxpayers->IndexOfNSRID(columns.Text(c, row)) : -1;
        if (at >= 0) summary->SetTaxpayer(taxpayers->GetNsrItem(at).get());
      } else if (!mapped) {
        CopyColumn(summary, columns, c);
      }
    }
    return Status::Ok();
  });
}

Status ReadDetailRow(IJWRYNDSBTaxDetailItem* detail, DetailColumns& columns) {
  return Guarded("TJWRYNDSBTaxManager.GetItemByDBQueryDetail", [&] {
    TBusinessObject* own = detail->GetObject();
    if (own && &own->Props() == &columns.Columns().Props()) {
      columns.Read(static_cast<TJWRYNDSBTaxDetailItem&>(*own));
    } else {
      for (int32_t c = 0; c < columns.Columns().Count(); ++c) CopyColumn(detail, columns.Columns(), c);
    }
    return Status::Ok();
  });
}

Status LoadDetailRows(const std::string& sql, Ref<IJWRYNDSBTaxDetailItems>& details, IProgressView* progress) {
  if (details) details->Clear();
  else details = MakeRef<TJWRYNDSBTaxDetailItems>();
  LoaderRows rows(sql, progress);
  if (!rows.Open()) return StatementStatus(rows.FailedSQL(), rows.ErrorText());
  rows.StartSteps();
  ProgressEnd end(progress);
  IDBQuery& query = rows.Query();
  QueryColumns columns(query, TJWRYNDSBTaxDetailItem::ClassProps());
  DetailColumns fields(columns);
  for (int32_t i = 1; !query.Eof(); ++i, query.Next()) {
    rows.Step(i);
    Ref<IJWRYNDSBTaxDetailItem> row = NewDetailRecord();
    KQ_RETURN_IF_ERROR(ReadDetailRow(row.get(), fields));
    details->AddItem(row.get());
  }
  if (rows.ReadThrough()) return Status::Ok();
  return StatementStatus(rows.FailedSQL(), rows.ErrorText());
}

std::string PeriodDetailSQL(const std::string& from, const std::string& to) {
  // Every detail month of the tax years that the declaration months cover.
  return FormatSQL("SELECT * FROM JWRYNDSBMXB WHERE KJYWRID = %d AND ((MXSDYF >= %q) AND (MXSDYF <= %q))",
                   {Agent()->KJYWRID(), Month(YearOfMonth(from) - 1, 1).Text(), Month(YearOfMonth(to), 12).Text()});
}

std::string SummaryDetailSQL(const std::string& hzid) {
  return FormatSQL("SELECT * FROM JWRYNDSBMXB WHERE KJYWRID = %d AND HZID = %q ", {Agent()->KJYWRID(), hzid});
}

Status OpenSummaryQuery(const std::string& filter, Ref<IJWRYNDSBTaxSummaryItems>& summaries, IProgressView* shown,
                        std::unique_ptr<LoaderRows>& rows) {
  if (summaries) summaries->Clear();
  else summaries = MakeRef<TJWRYNDSBTaxSummaryItems>();
  rows = std::make_unique<LoaderRows>(FormatSQL(kSummarySelect, {Agent()->KJYWRID(), filter}), shown);
  if (rows->Open()) return Status::Ok();
  return StatementStatus(rows->FailedSQL(), rows->ErrorText());
}

}  // namespace kq
