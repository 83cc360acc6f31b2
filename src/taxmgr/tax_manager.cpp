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
  LogCaught("[TJWRYNDSBTaxManager.Create]", [&] {
    if (ITaxNsrManager* reg = TaxNsrManager()) taxpayers_ = reg->AgentTaxpayers();
  });
  lastError_ = NewErrorInfo();
}

const PropList& TJWRYNDSBTaxManager::ClassProps() {
  static const PropList list = BuildProps<TJWRYNDSBTaxManager>(&TBusinessObject::ClassProps(), [](auto&) {});
  return list;
}

Ref<IJWRYNDSBTaxDetailItem> TJWRYNDSBTaxManager::MakeDetail() { return MakeRef<TJWRYNDSBTaxDetailItem>(); }

Ref<IJWRYNDSBTaxSummaryItem> TJWRYNDSBTaxManager::MakeSummary() {
  Ref<TJWRYNDSBTaxSummaryItem> summary = MakeRef<TJWRYNDSBTaxSummaryItem>();
  IReportManager* reports = ReportManager();
  summary->AttachWageItems(reports->WageReport()->NewItems().get());
  summary->SetBonusItem(reports->BonusReport()->NewItem(SDXMDict()->BonusCode()).get());
  summary->AttachDetailItems(MakeRef<TJWRYNDSBTaxDetailItems>().get());
  return summary;
}

namespace {

// An interface factory of the manager: nothing raised crosses to the host,
// the answer is then null.
template <class I, class F>
Ref<I> Factory(IErrorInfo* lastError, const char* operation, F&& make) {
  return RunOperation(lastError, std::string("TJWRYNDSBTaxManager.") + operation, Ref<I>(),
                      [&] { return Ref<I>(make()); });
}

}  // namespace

Ref<IJWRYNDSBTaxDetailItem> TJWRYNDSBTaxManager::NewDetailItem() {
  return Factory<IJWRYNDSBTaxDetailItem>(lastError_.get(), "NewDetailItem", [&] { return MakeDetail(); });
}

Ref<IJWRYNDSBTaxDetailItems> TJWRYNDSBTaxManager::NewDetailItems() {
  return Factory<IJWRYNDSBTaxDetailItems>(lastError_.get(), "NewDetailItems",
                                          [] { return MakeRef<TJWRYNDSBTaxDetailItems>(); });
}

Ref<IJWRYNDSBTaxSummaryItem> TJWRYNDSBTaxManager::NewSummaryItem() {
  return Factory<IJWRYNDSBTaxSummaryItem>(lastError_.get(), "NewSummaryItem", [&] { return MakeSummary(); });
}

Ref<IJWRYNDSBTaxSummaryItems> TJWRYNDSBTaxManager::NewSummaryItems() {
  return Factory<IJWRYNDSBTaxSummaryItems>(lastError_.get(), "NewSummaryItems",
                                           [] { return MakeRef<TJWRYNDSBTaxSummaryItems>(); });
}

Ref<IJWRYNDSBQueryCondition> TJWRYNDSBTaxManager::NewQueryCondition() {
  return Factory<IJWRYNDSBQueryCondition>(lastError_.get(), "NewQueryCondition",
                                          [] { return MakeRef<TJWRYNDSBQueryCondition>(); });
}

bool TJWRYNDSBTaxManager::Init() {
  return RunOperation(lastError_.get(), "TJWRYNDSBTaxManager.Init", false, [] { return true; });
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

Status TJWRYNDSBTaxManager::GetItemByDBQuery(IJWRYNDSBTaxSummaryItem* summary, IDBQuery* query) {
  QueryColumns columns = ColumnsFor(summary, query);
  return GetItemByDBQuery(summary, columns);
}

Status TJWRYNDSBTaxManager::GetItemByDBQuery(IJWRYNDSBTaxSummaryItem* summary, QueryColumns& columns) {
  return Guarded("TJWRYNDSBTaxManager.GetItemByDBQuery", [&] {
    for (int32_t c = 0; c < columns.Count(); ++c) {
      if (columns.Name(c) == "NSRID") {
        // The taxpayer record, not a property: looked up in the agent's list.
        const int32_t at = taxpayers_ ? taxpayers_->IndexOfNSRID(columns.Text(c)) : -1;
        if (at >= 0) summary->SetTaxpayer(taxpayers_->GetNsrItem(at).get());
      } else {
        CopyColumn(summary, columns, c);
      }
    }
    return Status::Ok();
  });
}

Status TJWRYNDSBTaxManager::GetItemByDBQueryDetail(IJWRYNDSBTaxDetailItem* detail, IDBQuery* query) {
  QueryColumns columns = ColumnsFor(detail, query);
  return GetItemByDBQueryDetail(detail, columns);
}

Status TJWRYNDSBTaxManager::GetItemByDBQueryDetail(IJWRYNDSBTaxDetailItem* detail, QueryColumns& columns) {
  return Guarded("TJWRYNDSBTaxManager.GetItemByDBQueryDetail", [&] {
    for (int32_t c = 0; c < columns.Count(); ++c) CopyColumn(detail, columns, c);
    return Status::Ok();
  });
}

const ServiceClass kJWRYNDSBTaxManagerClass = {TJWRYNDSBTaxManager::kClassName,
                                               &CreateServiceInstance<TJWRYNDSBTaxManager, IJWRYNDSBTaxManager>};

void RegisterTaxManagerService() { RegisterServiceProcs<IJWRYNDSBTaxManager, kJWRYNDSBTaxManagerClass>(); }

}  // namespace kq
