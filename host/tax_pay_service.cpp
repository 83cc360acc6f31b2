// The host's payment service (ITaxPayG3Manager): the factory of the payment
// objects, and two list operations of its own that the payment lists use.
#include "host/error_info.h"
#include "host/host.h"
#include "host/host_services.h"
#include "host/tax_pay_items.h"

namespace kq::host {
namespace {

// Both list operations clear the one error object first, so it tells of the latest operation.
// LastError returns that same object each time, so a reference kept by a caller changes with it.
class TaxPayG3Manager : public RefCounted<ITaxPayG3Manager> {
 public:
  TaxPayG3Manager() : lastError_(MakeRef<ErrorInfo>()) {}

  Ref<IErrorInfo> LastError() override { return lastError_; }

  // Adds up what is left to pay, batch by batch. With 100 due and 30 paid, then 50 due and 80
  // paid, the result is 70, not 40: an overpayment does not offset another batch. On a null list
  // owed keeps its old value.
  int32_t ServiceOperation1(ITaxPayG3PCItems* batches, Currency& owed) override {
    lastError_->ClearError();
    if (!batches) return NoList();
    Currency total;
    for (int32_t i = 0; i < batches->GetCount(); ++i) {
      auto* batch = dynamic_cast<TaxPayPCItem*>(batches->Item(i).get());
      if (!batch) continue;
      const Currency left{batch->SJYNSE.raw - batch->SJYJSE.raw};
      if (left.raw > 0) total.raw += left.raw;
    }
    owed = total;
    return 0;
  }

  // A negative flag takes batches whatever their KKFKBZ; from 0 up the two must be equal. The
  // result counts what this call added, not what into already held.
  int32_t ServiceOperation2(ITaxPayG3PCItems* batches, int32_t flag, ITaxPayG3PCItems* into) override {
    lastError_->ClearError();
    if (!batches || !into) return NoList();
    int32_t added = 0;
    for (int32_t i = 0; i < batches->GetCount(); ++i) {
      Ref<ITaxPayG3PCItem> batch = batches->Item(i);
      auto* own = dynamic_cast<TaxPayPCItem*>(batch.get());
      if (!own || (flag >= 0 && own->KKFKBZ != flag)) continue;
      into->Add(batch.get());
      ++added;
    }
    return added;
  }

  Ref<ITaxPayG3Condition> CreateServiceObject1() override { return MakeRef<TaxPayCondition>(); }

  // Without a running host the payer is still returned, with its texts left empty.
  Ref<ITaxPayG3Payer> CreateServiceObject2() override {
    Ref<TaxPayPayer> payer = MakeRef<TaxPayPayer>();
    if (RunningHost* host = RunningHost::Current()) {
      const HostServices& p = host->services();
      payer->DJXH = p.agent->RegistrationSeq();
      payer->ZGSWJGDM = p.agent->TaxOfficeCode();
      payer->SFXYH = p.sysConfig->Setting("SFXYH", "");
    }
    return payer;
  }

  Ref<ITaxPayG3PCItems> CreatePCItems() override { return MakeRef<TaxPayPCItems>(); }

 private:
  int32_t NoList() {
    lastError_->SetError(1, "没有缴款批次列表。");
    return -1;
  }

  Ref<ErrorInfo> lastError_;
};

}  // namespace

IUnknown* CreateTaxPayG3Manager() { return MakeRef<TaxPayG3Manager>().Detach(); }

}  // namespace kq::host
