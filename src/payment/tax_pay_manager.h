// TJWRYNDSBTaxPayManager: the payment manager. Its interface repeats the
// host's payment service's operations in the same order; the operations of
// the annual settlement are its own, the others go to the service. It keeps
// nothing between calls but LastError. Its work lives in files by topic:
//   tax_pay_manager.cpp    construction, the operations handed to the service
//   pay_register.cpp       the payment register: LoadObjects and its SQL
//   pay_store.cpp          the writes of a payment: header, levy rows, declaration
//   owed_tax.cpp           DownLoadMX: the owed-tax query and its file
//   pay_request.cpp        PayTax: the request file, the send, the feedback
#pragma once

#include <string>

#include "kq/base/business_object.h"
#include "kq/base/status.h"
#include "kq/host/service_factory.h"
#include "kq/export_info.h"
#include "kq/managers.h"

namespace kq {

class TJWRYNDSBTaxPayManager : public BusinessObjectImpl<IJWRYNDSBTaxPayManager> {
 public:
  static constexpr const char* kClassName = "TJWRYNDSBTaxPayManager";

  TJWRYNDSBTaxPayManager();
  static const PropList& ClassProps();

  std::string ClassName() const override { return kClassName; }

  // The interface, in its order.
  Ref<IErrorInfo> LastError() override { return lastError_; }
  int32_t LoadObjects(ITaxPayG3Condition* condition, Ref<ITaxPayG3PCItems>& items, IProgressView* progress) override;
  int32_t ServiceOperation1(ITaxPayG3PCItems* batches, Currency& owed) override;
  int32_t ServiceOperation2(ITaxPayG3PCItems* batches, int32_t flag, ITaxPayG3PCItems* into) override;
  int32_t DownLoadMX(Ref<ITaxPayG3PCItems>& items, ITaxPayG3Condition* condition, IProgressView* progress) override;
  int32_t PayTax(ITaxPayG3Payer* payer, Ref<ITaxPayG3PCItems>& items, IProgressView* progress) override;
  int32_t FeedBack() override;
  bool CanFeedBack() override;
  int32_t ExprotObjects(IBusinessObject* info, IProgressView* progress) override;
  // The export of ExprotObjects once its request holds a list (pay_export.cpp).
  int32_t DoExprotObjects(IExportInfo* request, IProgressView* progress);
  Ref<ITaxPayG3Condition> CreateServiceObject1() override;
  Ref<ITaxPayG3Payer> CreateServiceObject2() override;
  Ref<ITaxPayG3PCItems> CreatePCItems() override;

 private:
  // The log name "TJWRYNDSBTaxPayManager.<operation>".
  static std::string Method(const char* operation);

  Ref<IErrorInfo> lastError_;
};

// What the host's registry holds for this service.
extern const ServiceClass kJWRYNDSBTaxPayManagerClass;

// Adds this service's registration procedures to the module's lists; called
// once when the module loads.
void RegisterTaxPayManagerService();

}  // namespace kq
