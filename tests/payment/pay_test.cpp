// Paying through the bureau simulator: the request file, the deduction and
// its feedback on the batch, the payment tables and the declaration; a
// second payment refused by the bureau's voucher check; busy, failed and
// hostile replies; every failing statement of a payment.
#include <gtest/gtest.h>

#include <pugixml.hpp>

#include "kq/base/format.h"
#include "src/payment/pay_register.h"
#include "src/payment/pay_request.h"
#include "src/payment/pay_store.h"
#include "src/payment/pay_values.h"
#include "tests/payment/pay_fixture.h"

namespace kq::test {
namespace {

using pay::Amount;
using pay::Integer;
using pay::Text;

class Pay : public PayTest {
 protected:
  // The month's annual declaration accepted and its owed batch fetched.
  Ref<ITaxPayG3PCItems> AcceptedAndOwed() {
    serial_ = DeclareAccepted({"1"})[0];
    return Owed("201403", "201403");
  }
  Ref<IJWRYNDSBDeclareInfo> Declaration() {
    declare().ClearDeclareInfos();
    return declare().GetDeclareInfos()->FindByWYSBH(serial_);
  }
  std::string ReportName() { return Declaration()->GetBBMC(); }

  std::string serial_;
};

TEST_F(Pay, TheBureauDeductsAndTheDeclarationShowsIt) {
  Ref<ITaxPayG3PCItems> items = AcceptedAndOwed();
  ASSERT_EQ(items->GetCount(), 1);
  const std::string voucher = Text(items->Item(0).get(), "YZPZXH");
  const Currency owed = Amount(items->Item(0).get(), "SJYNSE");
  ASSERT_EQ(pay().PayTax(Payer().get(), items, nullptr), 0) << PayMessage();
  EXPECT_EQ(PayMessage(), "[201403][" + ReportName() + "]缴款成功，扣款金额[" + FormatAmount(owed) + "]！\r\n");

  EXPECT_EQ(WorkFile("kkqq.xml"),
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?><kkqq>  <djxh>10111010800000001</djxh>  <yzpzxhGrid>    "
            "<yzpzxhGridlb>  <yzpzxh>" + voucher + "</yzpzxh></yzpzxhGridlb>  </yzpzxhGrid>  "
            "<sfxyh>3201000000001</sfxyh>  <zgswjgDm>11101080000</zgswjgDm>  <lrrDm>99999999999</lrrDm></kkqq>");
  Ref<ITaxPayG3PCItem> batch = items->Item(0);
  EXPECT_EQ(Text(batch.get(), "KKFHDM"), "000");
  EXPECT_EQ(Text(batch.get(), "DZSPHM").substr(0, 2), "DZ");
  EXPECT_EQ(Amount(batch.get(), "SJYJSE").raw, owed.raw);
  EXPECT_EQ(Integer(batch.get(), "KKFKBZ"), 1);
  EXPECT_EQ(Integer(batch.get(), "KKFKTBBZ"), 1);

  Ref<IJWRYNDSBDeclareInfo> info = Declaration();
  EXPECT_EQ(info->GetKKFKBZ(), 1);
  EXPECT_EQ(info->SBStatusName(), "申报成功,扣款成功");
  EXPECT_EQ(info->GetSJYJSE().raw, owed.raw);
  std::vector<bureau::VoucherDeduction> deducted = Deductions();
  ASSERT_EQ(deducted.size(), 1u);
  EXPECT_EQ(deducted[0].yzpzxh, voucher);
  EXPECT_EQ(deducted[0].WYSBH, serial_);
  EXPECT_EQ(deducted[0].amount, owed.raw);

  // The register holds it as paid, with its levy items.
  Ref<ITaxPayG3PCItems> listed;
  Ref<ITaxPayG3Condition> any = pay().CreateServiceObject1();
  ASSERT_EQ(pay().LoadObjects(any.get(), listed, nullptr), 0) << PayMessage();
  ASSERT_EQ(listed->GetCount(), 1);
  EXPECT_EQ(Text(listed->Item(0).get(), "YZPZXH"), voucher);
  EXPECT_EQ(Text(listed->Item(0).get(), "SFXYH"), "3201000000001");
  EXPECT_EQ(Integer(listed->Item(0).get(), "KKFKBZ"), 1);
  EXPECT_EQ(listed->Item(0)->ZSPMItems()->GetCount(), batch->ZSPMItems()->GetCount());
  pay::SetInteger(any.get(), "KKFKBZ", 0);
  ASSERT_EQ(pay().LoadObjects(any.get(), listed, nullptr), 0);
  EXPECT_EQ(listed->GetCount(), 0) << "the list passed in is emptied first";

  // Nothing is owed any more; paying the batch again is answered with its
  // first deduction: the bureau deducts nothing more, and the receipt the
  // batch holds is counted once, so the tables stay as they are.
  Ref<ITaxPayG3PCItems> none;
  EXPECT_EQ(pay().DownLoadMX(none, Months("201403", "201403").get(), nullptr), 1);
  const TableContents before = Tables();
  EXPECT_EQ(pay().PayTax(Payer().get(), items, nullptr), 0) << PayMessage();
  EXPECT_EQ(Amount(batch.get(), "SJYJSE").raw, owed.raw);
  EXPECT_EQ(Tables(), before);
  EXPECT_EQ(Deductions().size(), 1u);
}

// A payment whose answer was lost (the batch as it was downloaded, paid
// again): the bureau answers its first deduction, the register gets it, and
// nothing is deducted twice.
TEST_F(Pay, AVoucherPaidAgainIsAnsweredWithItsFirstDeduction) {
  Ref<ITaxPayG3PCItems> items = AcceptedAndOwed();
  Ref<ITaxPayG3PCItems> lost = Owed("201403", "201403");  // the same voucher, as downloaded
  ASSERT_EQ(lost->GetCount(), 1);
  ASSERT_EQ(pay().PayTax(Payer().get(), items, nullptr), 0) << PayMessage();
  const std::string receipt = Text(items->Item(0).get(), "DZSPHM");
  const Currency paid = Amount(items->Item(0).get(), "SJYJSE");
  ASSERT_FALSE(receipt.empty());
  ASSERT_EQ(pay().PayTax(Payer().get(), lost, nullptr), 0) << PayMessage();
  EXPECT_EQ(Text(lost->Item(0).get(), "DZSPHM"), receipt);
  EXPECT_EQ(Amount(lost->Item(0).get(), "SJYJSE").raw, paid.raw);
  EXPECT_EQ(Declaration()->SBStatusName(), "申报成功,扣款成功");
  EXPECT_EQ(Declaration()->GetSJYJSE().raw, paid.raw);
  EXPECT_EQ(Deductions().size(), 1u);
}

// The bureau deducts only for the registration that declared: a payment
// under another DJXH is refused and deducts nothing.
TEST_F(Pay, APaymentUnderAnotherRegistrationIsRefused) {
  Ref<ITaxPayG3PCItems> items = AcceptedAndOwed();
  const std::string voucher = Text(items->Item(0).get(), "YZPZXH");
  Ref<ITaxPayG3Payer> payer = Payer();
  pay::SetText(payer.get(), "DJXH", "10111010899999999");
  const TableContents before = Tables();
  EXPECT_EQ(pay().PayTax(payer.get(), items, nullptr), -1);
  EXPECT_EQ(PayCode(), 9999);
  EXPECT_EQ(PayMessage(), "应征凭证序号[" + voucher + "]不属于登记序号[10111010899999999]。");
  EXPECT_EQ(Tables(), before);
  EXPECT_TRUE(Deductions().empty());
}

TEST_F(Pay, AFailedDeductionIsStoredAndASecondPaymentUpdatesTheRows) {
  Ref<ITaxPayG3PCItems> items = AcceptedAndOwed();
  const std::string voucher = Text(items->Item(0).get(), "YZPZXH");
  SetPaymentAnswer("6044", "deduction-failed", "101", "账户余额不足");
  ASSERT_EQ(pay().PayTax(Payer().get(), items, nullptr), 0) << PayMessage();
  EXPECT_EQ(PayMessage(), "[201403][" + ReportName() + "]缴款失败，失败原因[账户余额不足]！\r\n");
  EXPECT_EQ(Declaration()->SBStatusName(), "申报成功,扣款失败");
  EXPECT_EQ(Amount(items->Item(0).get(), "SJYJSE").raw, 0) << "nothing deducted, nothing added";
  EXPECT_TRUE(Deductions().empty());

  // Still owed (a failed deduction may be paid again), under another
  // agreement number: the first voucher and agreement stay on the header.
  ASSERT_TRUE(parts().sysConfig->SetSetting("SFXYH", "3201000000099"));
  Ref<ITaxPayG3PCItems> again = Owed("201403", "201403");
  ASSERT_EQ(again->GetCount(), 1);
  ASSERT_EQ(pay().PayTax(Payer().get(), again, nullptr), 0) << PayMessage();
  EXPECT_EQ(Declaration()->SBStatusName(), "申报成功,扣款成功");
  const TableContents tables = Tables();
  ASSERT_EQ(tables.at("JWRYNDSBJKZB").size(), 1u);
  const std::string header = *tables.at("JWRYNDSBJKZB").begin();
  EXPECT_NE(header.find("|YZPZXH=" + voucher), std::string::npos) << header;
  EXPECT_NE(header.find("|SFXYH=3201000000001"), std::string::npos) << header;
  EXPECT_NE(header.find("|KKFHDM=000"), std::string::npos) << header;
  EXPECT_EQ(tables.at("JWRYNDSBJKMX").size(), static_cast<size_t>(again->Item(0)->ZSPMItems()->GetCount()));
}

TEST_F(Pay, ABusyBureauKeepsTheBatchesAsSent) {
  Ref<ITaxPayG3PCItems> items = AcceptedAndOwed();
  SetPaymentAnswer("6044", "no-files");
  EXPECT_EQ(pay().PayTax(Payer().get(), items, nullptr), 1);
  EXPECT_EQ(PayCode(), 0);
  EXPECT_EQ(PayMessage(), "[201403][1]\n\r如上报表由于局端处理繁忙未获取到扣款成功反馈，"
                          "下次登陆系统将自动获取！稍后您也可点击【扣款反馈】进行获取！");
  const TableContents tables = Tables();
  EXPECT_EQ(tables.at("JWRYNDSBJKZB").size(), 1u);
  EXPECT_NE(tables.at("JWRYNDSBSBB").begin()->find("|KKFKTBBZ=0"), std::string::npos);
  EXPECT_EQ(Declaration()->GetKKFKBZ(), 0);
}

TEST_F(Pay, HostileAndFailedRepliesChangeNothingTheyShouldNot) {
  Ref<ITaxPayG3PCItems> items = AcceptedAndOwed();
  const TableContents before = Tables();

  // The link fails: the request's rows are rolled back.
  SetAnswer("6044", 9002, "应答超时");
  EXPECT_EQ(pay().PayTax(Payer().get(), items, nullptr), -1);
  EXPECT_EQ(PayCode(), 9002);
  EXPECT_EQ(Tables(), before);

  // A feedback naming a voucher of no batch: the request stays recorded as
  // sent, the feedback changes nothing.
  SetPaymentAnswer("6044", "unknown-voucher");
  EXPECT_EQ(pay().PayTax(Payer().get(), items, nullptr), -1);
  EXPECT_EQ(PayCode(), 2006012);
  EXPECT_EQ(PayMessage(), "处理扣款反馈信息出错！具体信息：应征凭证序号不存在！");
  EXPECT_EQ(Text(items->Item(0).get(), "KKFHDM"), "");
  EXPECT_EQ(Integer(items->Item(0).get(), "KKFKTBBZ"), 0);
  const TableContents sent = Tables();
  EXPECT_EQ(sent.at("JWRYNDSBJKZB").size(), 1u);
  EXPECT_EQ(Declaration()->GetKKFKBZ(), 0);

  // A feedback that is no XML.
  SetPaymentAnswer("6044", "malformed");
  EXPECT_EQ(pay().PayTax(Payer().get(), items, nullptr), -1);
  EXPECT_EQ(PayCode(), 2006006);
  EXPECT_EQ(PayMessage(), "获取扣款反馈文件失败！");

  // No batch, or none at all.
  Ref<ITaxPayG3PCItems> empty = pay().CreatePCItems();
  const TableContents now = Tables();
  EXPECT_EQ(pay().PayTax(Payer().get(), empty, nullptr), -1);
  EXPECT_EQ(PayCode(), 2006007);
  EXPECT_EQ(PayMessage(), "生成扣款请求文件失败！具体信息：不存在应征明细数据！");
  Ref<ITaxPayG3PCItems> null;
  EXPECT_EQ(pay().PayTax(Payer().get(), null, nullptr), -1);
  EXPECT_EQ(PayCode(), 0);
  EXPECT_EQ(Tables(), now);
}

TEST_F(Pay, AReplyWithoutItsHeadIsStillApplied) {
  Ref<ITaxPayG3PCItems> items = AcceptedAndOwed();
  SetPaymentAnswer("6044", "no-head");
  EXPECT_EQ(pay().PayTax(Payer().get(), items, nullptr), 0);
  EXPECT_EQ(PayCode(), 2006006);
  EXPECT_EQ(Declaration()->SBStatusName(), "申报成功,扣款成功");
}

TEST_F(Pay, TheFeedbackFileAppliesAmountsAndTaxItems) {
  Ref<ITaxPayG3PCItems> items = AcceptedAndOwed();
  Ref<ITaxPayG3PCItem> batch = items->Item(0);
  const std::string voucher = Text(batch.get(), "YZPZXH");
  const int32_t levyCount = batch->ZSPMItems()->GetCount();
  auto entry = [&](const std::string& code, const std::string& detail) {
    return "<yzxxGridlb><dzsphm> R1 </dzsphm><kkfhDm>" + code + "</kkfhDm><kkfhmc>m</kkfhmc><sjse>12.346</sjse>"
           "<szmxGrid><szmxGridlb><yzpzxh>" + voucher + "</yzpzxh><yzpzmxxh>" + detail +
           "</yzpzmxxh><ybtse>1.005</ybtse><sl>3</sl><zspmMc>工资</zspmMc></szmxGridlb></szmxGrid></yzxxGridlb>";
  };
  const std::string file =
      WriteWorkFile("kkfk.xml", "<r><yzxxGrid>" + entry("000", "1") + entry("000", "77") + "</yzxxGrid></r>");
  std::string lines;
  ASSERT_TRUE(pay::DealWithKKFK(items.get(), file, nullptr, lines).ok());
  EXPECT_EQ(Amount(batch.get(), "SJYJSE").raw, 2 * 123500) << "12.346 rounds to 12.35, added per entry";
  EXPECT_EQ(Text(batch.get(), "DZSPHM"), "R1");
  Ref<ITaxPayG3ZSPMItems> levy = batch->ZSPMItems();
  ASSERT_EQ(levy->GetCount(), levyCount + 1) << "an unknown detail serial adds a levy item";
  Ref<ITaxPayG3ZSPMItem> first = levy->Item(levy->IndexOfYZPZMXXH(1));
  EXPECT_EQ(Amount(first.get(), "YBTSE").raw, 10100);
  EXPECT_EQ(Amount(first.get(), "SJSE").raw, 10100);
  EXPECT_EQ(Text(first.get(), "ZSPMMC"), "工资");
  EXPECT_EQ(Integer(levy->Item(levyCount).get(), "YZPZMXXH"), 77);
  EXPECT_EQ(Text(levy->Item(levyCount).get(), "WYSBH"), serial_) << "stored under its batch";

  // Another return code stores code and message, and adds nothing.
  const std::string failed = WriteWorkFile("kkfk2.xml", "<r><yzxxGrid>" + entry("201", "1") + "</yzxxGrid></r>");
  const Status applied = pay::DealWithKKFK(items.get(), failed, nullptr, lines);
  ASSERT_TRUE(applied.ok()) << applied.text();
  EXPECT_EQ(Amount(batch.get(), "SJYJSE").raw, 2 * 123500);
  EXPECT_EQ(Text(batch.get(), "KKFHDM"), "201");
  EXPECT_EQ(Declaration()->GetKKFKBZ(), 2);

  // An incomplete entry: nothing of the file is applied.
  const std::string partial = WriteWorkFile(
      "kkfk3.xml", "<r><yzxxGrid>" + entry("000", "1") + "<yzxxGridlb><sjse>1</sjse></yzxxGridlb></yzxxGrid></r>");
  EXPECT_EQ(pay::DealWithKKFK(items.get(), partial, nullptr, lines).code(), 2006005);
  EXPECT_EQ(Text(batch.get(), "KKFHDM"), "201");
}

TEST_F(Pay, TheRequestFileEscapesWhatItInserts) {
  Ref<ITaxPayG3PCItems> items = pay().CreatePCItems();
  Ref<ITaxPayG3PCItem> batch = items->NewItem();
  pay::SetText(batch.get(), "YZPZXH", "V<1>&\"'");
  items->Add(batch.get());
  Ref<ITaxPayG3Payer> payer = Payer();
  pay::SetText(payer.get(), "DJXH", "A&B");
  const std::string text = pay::KKQQText(payer.get(), items.get());
  pugi::xml_document doc;
  ASSERT_TRUE(doc.load_string(text.c_str()));
  EXPECT_STREQ(doc.child("kkqq").child("djxh").text().get(), "A&B");
  EXPECT_STREQ(doc.child("kkqq").child("yzpzxhGrid").child("yzpzxhGridlb").child("yzpzxh").text().get(),
               "V<1>&\"'");
}

TEST_F(Pay, EveryFailingStatementLeavesThePaymentAsBeforeOrAsSent) {
  Ref<ITaxPayG3PCItems> owed = AcceptedAndOwed();
  const TableContents before = Tables();
  bool sawSent = false;
  WalkEveryStatement(
      *parts().db, 200,
      [&] {
        // The bureau answers a failed deduction, so every run finds the voucher owed.
        SetPaymentAnswer("6044", "deduction-failed");
        declare().ClearDeclareInfos();
      },
      [&] {
        owed = Owed("201403", "201403");
        return pay().PayTax(Payer().get(), owed, nullptr);
      },
      [&](int k, int32_t result, bool fired) {
        SCOPED_TRACE(k);
        const TableContents now = Tables();
        if (!fired) {
          EXPECT_EQ(result, 0) << PayMessage();
          EXPECT_NE(now, before);
          return;
        }
        EXPECT_EQ(result, -1);
        // A failed statement, or a failed read of the declaration list.
        EXPECT_TRUE(PayCode() == kErrDatabase || PayMessage().ends_with("加载申报反馈信息失败！")) << PayMessage();
        if (now == before) return;
        // The request went out; only its feedback was not stored.
        ASSERT_EQ(now.at("JWRYNDSBJKZB").size(), 1u);
        EXPECT_NE(now.at("JWRYNDSBJKZB").begin()->find("|KKFHDM=|"), std::string::npos);
        sawSent = true;
        Sql("DELETE FROM JWRYNDSBJKZB");
        Sql("DELETE FROM JWRYNDSBJKMX");
        EXPECT_EQ(Tables(), before);
      });
  EXPECT_TRUE(sawSent);
}

TEST_F(Pay, TheRegisterQuotesItsBoundsAndTheDeclarationStateTakesTheLastEmptyCode) {
  Ref<ITaxPayG3Condition> condition = Months("2014'03", "2014'03");
  pay::SetDate(condition.get(), "JKRQ_Q", 41000);
  std::string where;
  ASSERT_TRUE(pay::GetSQLCondition(condition.get(), where).ok());
  EXPECT_EQ(where, " AND A.SDYF>='2014''03'  AND A.SDYF<='2014''03'  AND A.JKRQ>='2012-04-01' ");
  Ref<ITaxPayG3PCItems> listed;
  EXPECT_EQ(pay().LoadObjects(condition.get(), listed, nullptr), 0) << PayMessage();
  EXPECT_EQ(listed->GetCount(), 0);

  // "000" then a batch without feedback: the lines gathered are emptied; a
  // batch of no declaration in the list gets an empty report name.
  Ref<ITaxPayG3PCItems> items = pay().CreatePCItems();
  for (const char* code : {"000", ""}) {
    Ref<ITaxPayG3PCItem> batch = items->NewItem();
    pay::SetText(batch.get(), "WYSBH", std::string("SB_NONE_") + code);
    pay::SetText(batch.get(), "SDYF", "201403");
    pay::SetText(batch.get(), "KKFHDM", code);
    items->Add(batch.get());
  }
  std::string lines;
  ASSERT_TRUE(pay::UpdateSBZB(items.get(), 1, lines).ok());
  EXPECT_EQ(lines, "");
  EXPECT_EQ(Integer(items->Item(0).get(), "KKFKBZ"), 1);
  EXPECT_EQ(Integer(items->Item(1).get(), "KKFKBZ"), 0);
  items->Delete(1);
  ASSERT_TRUE(pay::UpdateSBZB(items.get(), 1, lines).ok());
  EXPECT_EQ(lines, "[201403][]缴款成功，扣款金额[0.00]！\r\n");
}

}  // namespace
}  // namespace kq::test
