/*
 * Runs the owed-tax download and the payment as sequences of steps from the pay namespace, and
 * passes the remaining work to the host's payment service. The operations go through RunOperation
 * with the manager's own LastError, into which step results and the service's errors are brought.
 * A download fetches a file and then fills the batches from it. A payment writes the batches,
 * sends them, commits, and only then works through the deduction feedback.
 */
#include "src/payment/tax_pay_manager.h"

#include "src/frame/db_transaction.h"
#include "src/frame/operation.h"
#include "src/frame/progress.h"
#include "src/frame/service_class.h"
#include "src/frame/services.h"
#include "src/payment/owed_tax.h"
#include "src/payment/pay_register.h"
#include "src/payment/pay_request.h"
#include "src/payment/pay_steps.h"
#include "src/payment/pay_store.h"

namespace kq {

namespace {

// The host's payment service; raises when the host offers none.
ITaxPayG3Manager& PayService() {
  ITaxPayG3Manager* service = TaxPayG3Manager();
  if (!service) throw Error("创建薪酬通知管理接口失败！");
  return *service;
}

// The service's result with its LastError copied into the manager's.
int32_t Handed(IErrorInfo* lastError, ITaxPayG3Manager& service, int32_t result) {
  // The manager's error is overwritten only when the service has one to give; the result passes
  // through unchanged.
  if (Ref<IErrorInfo> error = service.LastError()) lastError->Assign(error.get());
  return result;
}

}  // namespace

TJWRYNDSBTaxPayManager::TJWRYNDSBTaxPayManager()
    : BusinessObjectImpl(TJWRYNDSBTaxPayManager::ClassProps()), lastError_(NewErrorInfo()) {}

const PropList& TJWRYNDSBTaxPayManager::ClassProps() {
  // The class adds no properties to those of TBusinessObject. The list is built on the first call,
  // which lets the constructor hand it to the base before any member exists.
  static const PropList list = BuildProps<TJWRYNDSBTaxPayManager>(&TBusinessObject::ClassProps(), [](auto&) {});
  return list;
}

std::string TJWRYNDSBTaxPayManager::Method(const char* operation) {
  return std::string(kClassName) + "." + operation;
}

int32_t TJWRYNDSBTaxPayManager::LoadObjects(ITaxPayG3Condition* condition, Ref<ITaxPayG3PCItems>& items,
                                            IProgressView*) {
  return RunOperation(lastError_.get(), Method("LoadObjects"), -1, [&] {
    // A list is created only when the caller brings none; a list it does bring is filled as it
    // stands, without being cleared here.
    if (!items) items = PayService().CreatePCItems();
    return pay::Outcome(lastError_.get(), pay::LoadBatches(condition, items.get()));
  });
}

int32_t TJWRYNDSBTaxPayManager::ServiceOperation1(ITaxPayG3PCItems* batches, Currency& owed) {
  return RunOperation(lastError_.get(), Method("ServiceOperation1"), -1, [&] {
    ITaxPayG3Manager& service = PayService();
    // The operation is an argument of Handed, so it has finished before Handed reads LastError
    // from the same service.
    return Handed(lastError_.get(), service, service.ServiceOperation1(batches, owed));
  });
}

int32_t TJWRYNDSBTaxPayManager::ServiceOperation2(ITaxPayG3PCItems* batches, int32_t flag, ITaxPayG3PCItems* into) {
  return RunOperation(lastError_.get(), Method("ServiceOperation2"), -1, [&] {
    ITaxPayG3Manager& service = PayService();
    return Handed(lastError_.get(), service, service.ServiceOperation2(batches, flag, into));
  });
}

int32_t TJWRYNDSBTaxPayManager::DownLoadMX(Ref<ITaxPayG3PCItems>& items, ITaxPayG3Condition* condition,
                                           IProgressView* progress) {
  return RunOperation(lastError_.get(), Method("DownLoadMX"), -1, [&] {
    lastError_->ClearError();
    if (!items) items = PayService().CreatePCItems();
    // Cleared before the query, so a failed or empty download does not leave the batches of an
    // earlier one in the caller's list.
    items->Clear();
    Ref<IProgressView> view = ProgressOrDefault(progress);
    view->BeginProgress("正在获取欠税明细信息", 100, "进度");
    ProgressEnd end(view.get());
    ProgressStep(view.get(), "正在获取欠税明细信息", 0);
    std::string fileName;
    // Starts as kSent, so a query that returns without setting it is judged by its status alone.
    pay::OwedQuery found = pay::OwedQuery::kSent;
    const Status asked = pay::DoDownLoadMX(condition, fileName, view.get(), &found);
    // Tested before asked.ok(), because with nothing eligible there is no file to save, whatever
    // the status says; this outcome also gets result values of its own.
    if (found == pay::OwedQuery::kNothingEligible) return pay::Outcome(lastError_.get(), asked, 0, 1);
    if (!asked.ok()) return pay::Outcome(lastError_.get(), asked);
    ProgressStep(view.get(), "正在保存欠税明细信息", 50);
    KQ_RETURN_RESULT_IF_ERROR(lastError_.get(), pay::DoSaveMX(condition, fileName, view.get(), items.get()));
    ProgressStep(view.get(), "成功保存欠税明细信息", 100);
    return 0;
  });
}

int32_t TJWRYNDSBTaxPayManager::PayTax(ITaxPayG3Payer* payer, Ref<ITaxPayG3PCItems>& items,
                                       IProgressView* progress) {
  return RunOperation(lastError_.get(), Method("PayTax"), -1, [&] {
    lastError_->ClearError();
    // Unlike DownLoadMX, a missing list is not created here: a new one would hold no batches to
    // pay.
    if (!items) return -1;
    Ref<IProgressView> view = ProgressOrDefault(progress);
    view->BeginProgress("正在发送缴款请求", 100, "进度");
    ProgressEnd end(view.get());
    ProgressStep(view.get(), "正在发送缴款请求", 0);
    // The batches are recorded as sent in the transaction of the send: what
    // it wrote stays only when the bureau took the request.
    pay::PayReply reply;
    {
      // The block ends the transaction before the feedback is handled. Each early return inside it
      // leaves without Commit, while reply is declared outside because the steps after the block
      // read it.
      DbTransaction transaction(DB().get());
      KQ_RETURN_RESULT_IF_ERROR(lastError_.get(), pay::UpdateJKZB(items.get(), payer));
      std::string lines;
      // The declarations are written with synced 0 at this point, ahead of the send.
      KQ_RETURN_RESULT_IF_ERROR(lastError_.get(), pay::UpdateSBZB(items.get(), 0, lines));
      if (!lines.empty()) lastError_->SetMessage(lines);
      CAManager()->SetFlag(true);
      KQ_RETURN_RESULT_IF_ERROR(lastError_.get(), pay::DoPayTax(payer, items.get(), view.get(), reply));
      transaction.Commit();
    }
    // A busy reply is looked at after the commit, so the rows written above stay. The caller gets
    // 1 instead of 0, with the busy text as the message, and no feedback is processed.
    if (reply.busy) {
      lastError_->SetMessage(reply.busyText);
      return 1;
    }
    // Sets the error without returning: the payment is already committed, and DealWithKKFK still
    // runs with the path that reply holds.
    if (reply.incomplete) lastError_->SetError(2006006, "获取扣款反馈文件失败！");
    ProgressStep(view.get(), "正在获取缴款反馈", 50);
    std::string lines;
    KQ_RETURN_RESULT_IF_ERROR(lastError_.get(), pay::DealWithKKFK(items.get(), reply.feedbackFile, view.get(), lines));
    if (!lines.empty()) lastError_->SetMessage(lines);
    ProgressStep(view.get(), "缴款成功！", 100);
    return 0;
  });
}

// The deduction feedback comes with the payment's reply (PayTax), so there
// is nothing to ask for separately.
int32_t TJWRYNDSBTaxPayManager::FeedBack() {
  return RunOperation(lastError_.get(), Method("FeedBack"), -1, [] { return 0; });
}

bool TJWRYNDSBTaxPayManager::CanFeedBack() {
  return RunOperation(lastError_.get(), Method("CanFeedBack"), true, [] { return true; });
}


Ref<ITaxPayG3Condition> TJWRYNDSBTaxPayManager::CreateServiceObject1() {
  return RunOperation(lastError_.get(), Method("CreateServiceObject1"), Ref<ITaxPayG3Condition>(),
                      [] { return PayService().CreateServiceObject1(); });
}

Ref<ITaxPayG3Payer> TJWRYNDSBTaxPayManager::CreateServiceObject2() {
  return RunOperation(lastError_.get(), Method("CreateServiceObject2"), Ref<ITaxPayG3Payer>(),
                      [] { return PayService().CreateServiceObject2(); });
}

// The same source that LoadObjects and DownLoadMX use for a missing list, so batches are the
// service's objects whichever way they come about.
Ref<ITaxPayG3PCItems> TJWRYNDSBTaxPayManager::CreatePCItems() {
  return RunOperation(lastError_.get(), Method("CreatePCItems"), Ref<ITaxPayG3PCItems>(),
                      [] { return PayService().CreatePCItems(); });
}

const ServiceClass kJWRYNDSBTaxPayManagerClass = {
    TJWRYNDSBTaxPayManager::kClassName, &CreateServiceInstance<TJWRYNDSBTaxPayManager, IJWRYNDSBTaxPayManager>};

// The class record is a template argument, so it has to remain an object with static storage, not
// a local one.
void RegisterTaxPayManagerService() { RegisterServiceProcs<IJWRYNDSBTaxPayManager, kJWRYNDSBTaxPayManagerClass>(); }

}  // namespace kq
