#include "src/payment/tax_pay_manager.h"

#include "src/frame/operation.h"
#include "src/frame/service_class.h"
#include "src/frame/services.h"

namespace kq {

namespace {

// The payment work comes in pieces; until an operation has its own, it
// answers that it is not available.
int32_t NotAvailable(IErrorInfo* lastError, const std::string& operation) {
  LogScope scope(std::string(TJWRYNDSBTaxPayManager::kClassName) + "." + operation);
  lastError->SetError(kErrBusiness, operation + "暂不可用。");
  return -1;
}

// The host's payment service; raises when the host offers none.
ITaxPayG3Manager& PayService() {
  ITaxPayG3Manager* service = TaxPayG3Manager();
  if (!service) throw Error("创建薪酬通知管理接口失败！");
  return *service;
}

// The service's result with its LastError copied into the manager's.
int32_t Handed(IErrorInfo* lastError, ITaxPayG3Manager& service, int32_t result) {
  if (Ref<IErrorInfo> error = service.LastError()) lastError->Assign(error.get());
  return result;
}

}  // namespace

TJWRYNDSBTaxPayManager::TJWRYNDSBTaxPayManager()
    : BusinessObjectImpl(TJWRYNDSBTaxPayManager::ClassProps()), lastError_(NewErrorInfo()) {}

const PropList& TJWRYNDSBTaxPayManager::ClassProps() {
  static const PropList list = BuildProps<TJWRYNDSBTaxPayManager>(&TBusinessObject::ClassProps(), [](auto&) {});
  return list;
}

std::string TJWRYNDSBTaxPayManager::Method(const char* operation) {
  return std::string(kClassName) + "." + operation;
}

int32_t TJWRYNDSBTaxPayManager::LoadObjects(ITaxPayG3Condition*, Ref<ITaxPayG3PCItems>&, IProgressView*) {
  return NotAvailable(lastError_.get(), "LoadObjects");
}

int32_t TJWRYNDSBTaxPayManager::ServiceOperation1(ITaxPayG3PCItems* batches, Currency& owed) {
  return RunOperation(lastError_.get(), Method("ServiceOperation1"), -1, [&] {
    ITaxPayG3Manager& service = PayService();
    return Handed(lastError_.get(), service, service.ServiceOperation1(batches, owed));
  });
}

int32_t TJWRYNDSBTaxPayManager::ServiceOperation2(ITaxPayG3PCItems* batches, int32_t flag, ITaxPayG3PCItems* into) {
  return RunOperation(lastError_.get(), Method("ServiceOperation2"), -1, [&] {
    ITaxPayG3Manager& service = PayService();
    return Handed(lastError_.get(), service, service.ServiceOperation2(batches, flag, into));
  });
}

int32_t TJWRYNDSBTaxPayManager::DownLoadMX(Ref<ITaxPayG3PCItems>&, ITaxPayG3Condition*, IProgressView*) {
  return NotAvailable(lastError_.get(), "DownLoadMX");
}

int32_t TJWRYNDSBTaxPayManager::PayTax(ITaxPayG3Payer*, Ref<ITaxPayG3PCItems>&, IProgressView*) {
  return NotAvailable(lastError_.get(), "PayTax");
}

// The deduction feedback comes with the payment's reply (PayTax), so there
// is nothing to ask for separately.
int32_t TJWRYNDSBTaxPayManager::FeedBack() {
  return RunOperation(lastError_.get(), Method("FeedBack"), -1, [] { return 0; });
}

bool TJWRYNDSBTaxPayManager::CanFeedBack() {
  return RunOperation(lastError_.get(), Method("CanFeedBack"), true, [] { return true; });
}

int32_t TJWRYNDSBTaxPayManager::ExprotObjects(IBusinessObject*, IProgressView*) {
  return NotAvailable(lastError_.get(), "ExprotObjects");
}

Ref<ITaxPayG3Condition> TJWRYNDSBTaxPayManager::CreateServiceObject1() {
  return RunOperation(lastError_.get(), Method("CreateServiceObject1"), Ref<ITaxPayG3Condition>(),
                      [] { return PayService().CreateServiceObject1(); });
}

Ref<ITaxPayG3Payer> TJWRYNDSBTaxPayManager::CreateServiceObject2() {
  return RunOperation(lastError_.get(), Method("CreateServiceObject2"), Ref<ITaxPayG3Payer>(),
                      [] { return PayService().CreateServiceObject2(); });
}

Ref<ITaxPayG3PCItems> TJWRYNDSBTaxPayManager::CreatePCItems() {
  return RunOperation(lastError_.get(), Method("CreatePCItems"), Ref<ITaxPayG3PCItems>(),
                      [] { return PayService().CreatePCItems(); });
}

const ServiceClass kJWRYNDSBTaxPayManagerClass = {
    TJWRYNDSBTaxPayManager::kClassName, &CreateServiceInstance<TJWRYNDSBTaxPayManager, IJWRYNDSBTaxPayManager>};

void RegisterTaxPayManagerService() { RegisterServiceProcs<IJWRYNDSBTaxPayManager, kJWRYNDSBTaxPayManagerClass>(); }

}  // namespace kq
