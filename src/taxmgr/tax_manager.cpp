/*
 * Sets up the settlement manager, makes empty records and lists for the host, and registers the
 * class as a service. Each factory method passes a small maker function to Factory, which runs it
 * through RunOperation, so a failure is recorded in lastError_ and answered with null. The
 * constructor creates lastError_, which every later operation relies on.
 */
#include "src/taxmgr/tax_manager.h"

#include "src/frame/operation.h"
#include "src/frame/service_class.h"
#include "src/frame/services.h"
#include "src/records/query_condition.h"
#include "src/records/tax_detail_items.h"
#include "src/records/tax_summary_items.h"
#include "src/taxmgr/settlement_records.h"

namespace kq {

TJWRYNDSBTaxManager::TJWRYNDSBTaxManager()
    : BusinessObjectImpl(TJWRYNDSBTaxManager::ClassProps()) {
  // Without the register's list (logged) summaries load without their
  // taxpayer records; the manager itself still serves.
  LogCaught("[TJWRYNDSBTaxManager.Create]", [&] {
    // Without a register taxpayers_ stays null, so code that uses it must allow for that.
    if (ITaxNsrManager* reg = TaxNsrManager()) taxpayers_ = reg->AgentTaxpayers();
  });
  // Created after the block above, which therefore must not use lastError_.
  lastError_ = NewErrorInfo();
}

// Adds no properties to those of TBusinessObject. The list is static because the constructor hands
// it to the base class before any member exists.
const PropList& TJWRYNDSBTaxManager::ClassProps() {
  static const PropList list = BuildProps<TJWRYNDSBTaxManager>(&TBusinessObject::ClassProps(), [](auto&) {});
  return list;
}

namespace {

// An interface factory of the manager: nothing raised crosses to the host,
// the answer is then null.
template <class I, class F>
Ref<I> Factory(IErrorInfo* lastError, const char* operation, F&& make) {
  // The conversion to Ref<I> happens inside the guarded body, so both outcomes have the same type.
  return RunOperation(lastError, std::string("TJWRYNDSBTaxManager.") + operation, Ref<I>(),
                      [&] { return Ref<I>(make()); });
}

}  // namespace

// The maker captures nothing, so the new row belongs to no summary and does not enter the caches.
Ref<IJWRYNDSBTaxDetailItem> TJWRYNDSBTaxManager::NewDetailItem() {
  return Factory<IJWRYNDSBTaxDetailItem>(lastError_.get(), "NewDetailItem", [] { return NewDetailRecord(); });
}

Ref<IJWRYNDSBTaxDetailItems> TJWRYNDSBTaxManager::NewDetailItems() {
  return Factory<IJWRYNDSBTaxDetailItems>(lastError_.get(), "NewDetailItems",
                                          [] { return MakeRef<TJWRYNDSBTaxDetailItems>(); });
}

Ref<IJWRYNDSBTaxSummaryItem> TJWRYNDSBTaxManager::NewSummaryItem() {
  return Factory<IJWRYNDSBTaxSummaryItem>(lastError_.get(), "NewSummaryItem", [] { return NewSummaryRecord(); });
}

Ref<IJWRYNDSBTaxSummaryItems> TJWRYNDSBTaxManager::NewSummaryItems() {
  return Factory<IJWRYNDSBTaxSummaryItems>(lastError_.get(), "NewSummaryItems",
                                           [] { return MakeRef<TJWRYNDSBTaxSummaryItems>(); });
}

Ref<IJWRYNDSBQueryCondition> TJWRYNDSBTaxManager::NewQueryCondition() {
  return Factory<IJWRYNDSBQueryCondition>(lastError_.get(), "NewQueryCondition",
                                          [] { return MakeRef<TJWRYNDSBQueryCondition>(); });
}

// Nothing is left to prepare after construction; it answers true.
bool TJWRYNDSBTaxManager::Init() {
  return RunOperation(lastError_.get(), "TJWRYNDSBTaxManager.Init", false, [] { return true; });
}

// The extern declaration in the header gives this constant external linkage, so it can be named
// from other files and as a template argument below.
const ServiceClass kJWRYNDSBTaxManagerClass = {TJWRYNDSBTaxManager::kClassName,
                                               &CreateServiceInstance<TJWRYNDSBTaxManager, IJWRYNDSBTaxManager>};

void RegisterTaxManagerService() { RegisterServiceProcs<IJWRYNDSBTaxManager, kJWRYNDSBTaxManagerClass>(); }

}  // namespace kq
