#include "src/taxmgr/tax_manager.h"

#include "src/frame/operation.h"
#include "src/frame/service_class.h"
#include "src/frame/services.h"
#include "src/records/query_condition.h"
#include "src/records/tax_detail_item.h"
#include "src/records/tax_detail_items.h"
#include "src/records/tax_summary_item.h"
#include "src/records/tax_summary_items.h"

namespace kq {

TJWRYNDSBTaxManager::TJWRYNDSBTaxManager()
    : BusinessObjectImpl(TJWRYNDSBTaxManager::ClassProps()) {
  // Without the register's list (logged) summaries load without their
  // taxpayer records; the manager itself still serves.
  LogGuard("[TJWRYNDSBTaxManager.Create]", [&] {
    if (ITaxNsrManager* reg = TaxNsrManager()) taxpayers_ = reg->AgentTaxpayers();
  });
  lastError_ = NewErrorInfo();
}

const PropList& TJWRYNDSBTaxManager::ClassProps() {
  static const PropList list = BuildProps<TJWRYNDSBTaxManager>(&TBusinessObject::ClassProps(), [](auto&) {});
  return list;
}

Ref<IJWRYNDSBTaxDetailItem> TJWRYNDSBTaxManager::NewDetailItem() { return MakeRef<TJWRYNDSBTaxDetailItem>(); }

Ref<IJWRYNDSBTaxDetailItems> TJWRYNDSBTaxManager::NewDetailItems() { return MakeRef<TJWRYNDSBTaxDetailItems>(); }

Ref<IJWRYNDSBTaxSummaryItem> TJWRYNDSBTaxManager::NewSummaryItem() {
  Ref<TJWRYNDSBTaxSummaryItem> summary = MakeRef<TJWRYNDSBTaxSummaryItem>();
  IReportManager* reports = ReportManager();
  summary->AttachWageItems(reports->WageReport()->NewItems().get());
  summary->SetBonusItem(reports->BonusReport()->NewItem(SDXMDict()->BonusCode()).get());
  summary->AttachDetailItems(MakeRef<TJWRYNDSBTaxDetailItems>().get());
  return summary;
}

Ref<IJWRYNDSBTaxSummaryItems> TJWRYNDSBTaxManager::NewSummaryItems() { return MakeRef<TJWRYNDSBTaxSummaryItems>(); }

Ref<IJWRYNDSBQueryCondition> TJWRYNDSBTaxManager::NewQueryCondition() {
  return MakeRef<TJWRYNDSBQueryCondition>();
}

namespace {

// The columns of query mapped to the record's properties (its class's table).
QueryColumns ColumnsFor(IBusinessObject* record, IDBQuery* query) {
  TBusinessObject* own = record ? record->GetObject() : nullptr;
  return QueryColumns(*query, own ? own->Props() : TBusinessObject::ClassProps());
}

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

bool TJWRYNDSBTaxManager::GetItemByDBQuery(IJWRYNDSBTaxSummaryItem* summary, IDBQuery* query) {
  QueryColumns columns = ColumnsFor(summary, query);
  return GetItemByDBQuery(summary, columns);
}

bool TJWRYNDSBTaxManager::GetItemByDBQuery(IJWRYNDSBTaxSummaryItem* summary, QueryColumns& columns) {
  return RunOperation(lastError_.get(), "TJWRYNDSBTaxManager.GetItemByDBQuery", false, [&] {
    for (int32_t c = 0; c < columns.Count(); ++c) {
      if (columns.Name(c) == "NSRID") {
        // The taxpayer record, not a property: looked up in the agent's list.
        const int32_t at = taxpayers_ ? taxpayers_->IndexOfNSRID(columns.Text(c)) : -1;
        if (at >= 0) summary->SetTaxpayer(taxpayers_->GetNsrItem(at).get());
      } else {
        CopyColumn(summary, columns, c);
      }
    }
    return true;
  });
}

bool TJWRYNDSBTaxManager::GetItemByDBQueryDetail(IJWRYNDSBTaxDetailItem* detail, IDBQuery* query) {
  QueryColumns columns = ColumnsFor(detail, query);
  return GetItemByDBQueryDetail(detail, columns);
}

bool TJWRYNDSBTaxManager::GetItemByDBQueryDetail(IJWRYNDSBTaxDetailItem* detail, QueryColumns& columns) {
  return RunOperation(lastError_.get(), "TJWRYNDSBTaxManager.GetItemByDBQueryDetail", false, [&] {
    for (int32_t c = 0; c < columns.Count(); ++c) CopyColumn(detail, columns, c);
    return true;
  });
}

const ServiceClass kJWRYNDSBTaxManagerClass = {TJWRYNDSBTaxManager::kClassName,
                                               &CreateServiceInstance<TJWRYNDSBTaxManager, IJWRYNDSBTaxManager>};

void RegisterTaxManagerService() { RegisterServiceProcs<IJWRYNDSBTaxManager, kJWRYNDSBTaxManagerClass>(); }

}  // namespace kq
