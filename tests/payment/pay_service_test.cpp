// The payment manager's interface in slot order, and the operations it hands
// to the host's payment service: the payment objects, the payer from the
// agent's settings, the two list operations and their LastError.
#include <gtest/gtest.h>

#include "host/tax_pay_items.h"
#include "kq/base/items.h"
#include "src/payment/tax_pay_manager.h"
#include "tests/declare/declare_fixture.h"

namespace kq::test {
namespace {

// Builds on the declaration fixture alone and starts no bureau simulator, so the operations tested
// here have to work without one. The manager is held through its interface, and calls go through
// the interface's slots as a host's would.
class PayService : public DeclareTest {
 protected:
  IJWRYNDSBTaxPayManager& pay() {
    if (!pay_) pay_ = MakeRef<TJWRYNDSBTaxPayManager>();
    return *pay_;
  }
  void TearDown() override {
    // Released before the base fixture takes down what the manager may still use.
    pay_.reset();
    DeclareTest::TearDown();
  }
  // A batch of the list with its declaration serial, payable and paid tax and flag.
  static void AddBatch(ITaxPayG3PCItems& list, const std::string& wysbh, const char* sjynse, const char* sjyjse,
                       int32_t kkfkbz) {
    // NewItem gives a batch outside the list, so it is filled first and joins only with Add.
    // Amounts are passed as text and read as numbers by the operations.
    Ref<ITaxPayG3PCItem> batch = list.NewItem();
    batch->SetPropTextByName("WYSBH", wysbh);
    batch->SetPropTextByName("SJYNSE", sjynse);
    batch->SetPropTextByName("SJYJSE", sjyjse);
    batch->SetPropTextByName("KKFKBZ", std::to_string(kkfkbz));
    list.Add(batch.get());
  }

  Ref<IJWRYNDSBTaxPayManager> pay_;
};

TEST_F(PayService, TheServiceMakesThePaymentObjects) {
  Ref<ITaxPayG3Condition> condition = pay().CreateServiceObject1();
  ASSERT_TRUE(condition);
  // A new condition restricts nothing: flag -1 stands for any flag, as in ServiceOperation2 below,
  // and the month is empty.
  EXPECT_EQ(condition->GetPropTextByName("KKFKBZ"), "-1");
  EXPECT_EQ(condition->GetPropTextByName("SDYF_Q"), "");

  Ref<ITaxPayG3Payer> payer = pay().CreateServiceObject2();
  ASSERT_TRUE(payer);
  // Nothing is set on the payer here, so these values show that it arrives already filled.
  EXPECT_EQ(payer->GetPropTextByName("DJXH"), "10111010800000001");
  EXPECT_EQ(payer->GetPropTextByName("ZGSWJGDM"), "11101080000");
  EXPECT_EQ(payer->GetPropTextByName("SFXYH"), "3201000000001");

  Ref<ITaxPayG3PCItems> batches = pay().CreatePCItems();
  ASSERT_TRUE(batches);
  EXPECT_EQ(batches->GetCount(), 0);
  Ref<ITaxPayG3PCItem> batch = batches->NewItem();
  EXPECT_EQ(batches->GetCount(), 0) << "a new item is not yet in the list";
  batch->SetPropTextByName("WYSBH", "S1");
  batch->SetPropTextByName("YZPZXH", "V1");
  batches->Add(batch.get());
  EXPECT_EQ(batches->IndexOfWYSBH("S1"), 0);
  EXPECT_EQ(batches->IndexOfYZPZXH("V1"), 0);
  EXPECT_EQ(batches->IndexOfWYSBH("S2"), -1);
  EXPECT_EQ(batches->IndexOfYZPZXH(""), -1);
  EXPECT_EQ(batch->KKFKBZName(1), "扣款成功");
  EXPECT_EQ(batch->KKFKBZName(2), "扣款失败");
  // A flag without a name comes back as its own digits instead of an empty text.
  EXPECT_EQ(batch->KKFKBZName(9), "9");

  Ref<ITaxPayG3ZSPMItems> levy = batch->ZSPMItems();
  ASSERT_TRUE(levy);
  // AddNew appends the item it returns, whereas NewItem further down leaves the count at 1.
  Ref<ITaxPayG3ZSPMItem> item = levy->AddNew();
  item->SetPropTextByName("YZPZMXXH", "2");
  EXPECT_EQ(levy->GetCount(), 1);
  // The serial was set as text but is looked up as a number, and the answer is the position in the
  // list: serial 2 sits at index 0.
  EXPECT_EQ(levy->IndexOfYZPZMXXH(2), 0);
  EXPECT_EQ(levy->IndexOfYZPZMXXH(1), -1);
  Ref<ITaxPayG3ZSPMItem> fresh = levy->NewItem();
  EXPECT_EQ(levy->GetCount(), 1);
}

TEST_F(PayService, ListOperationsAreHandedToTheServiceWithItsLastError) {
  Ref<ITaxPayG3PCItems> batches = pay().CreatePCItems();
  // The three batches cover the cases of the sum: nothing paid leaves 100.5, fully paid leaves 0,
  // and 10 payable with 20 paid would leave -10 but counts as 0.
  AddBatch(*batches, "S1", "100.5", "0", 0);
  AddBatch(*batches, "S2", "80", "80", 1);
  AddBatch(*batches, "S3", "10", "20", 2);

  Currency owed;
  EXPECT_EQ(pay().ServiceOperation1(batches.get(), owed), 0);
  // Currency keeps four decimals in raw, so 100.5 is 1005000. If the overpaid batch were netted
  // off, the sum would be 905000.
  EXPECT_EQ(owed.raw, 1005000) << "only what is still to pay, never below 0 per batch";

  Ref<ITaxPayG3PCItems> deducted = pay().CreatePCItems();
  // Copies the matches into the list passed in and returns how many there were; flag 1 fits S2
  // alone.
  EXPECT_EQ(pay().ServiceOperation2(batches.get(), 1, deducted.get()), 1);
  ASSERT_EQ(deducted->GetCount(), 1);
  EXPECT_EQ(deducted->Item(0)->GetPropTextByName("WYSBH"), "S2");
  Ref<ITaxPayG3PCItems> all = pay().CreatePCItems();
  // With -1 the flag is not compared, so all three batches match.
  EXPECT_EQ(pay().ServiceOperation2(batches.get(), -1, all.get()), 3);

  // A missing list is refused with -1, and the reason is then read from the manager's own
  // LastError, not from the service it handed the call to.
  EXPECT_EQ(pay().ServiceOperation1(nullptr, owed), -1);
  EXPECT_EQ(pay().LastError()->GetErrorCode(), 1);
  EXPECT_EQ(pay().LastError()->GetErrorMessage(), "没有缴款批次列表。");
}

TEST_F(PayService, FeedbackHasNothingToAskFor) {
  EXPECT_TRUE(pay().CanFeedBack());
  // With no simulator running, a result of 0 and a clear error code show that the call succeeds
  // without a bureau to ask.
  EXPECT_EQ(pay().FeedBack(), 0);
  EXPECT_EQ(pay().LastError()->GetErrorCode(), 0);
}

}  // namespace
}  // namespace kq::test
