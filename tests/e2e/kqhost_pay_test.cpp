// kqhost pay owed, send and list on the sample year, against the bureau
// simulator kqhost starts over bureau.db in the working folder: the month
// declared, accepted, paid and shown as deducted; a refused and a second
// payment; nothing owed.
#include <gtest/gtest.h>

#include "bureau/bureau.h"
#include "bureau/bureau_control.h"
#include "kqhost_run.h"

namespace kq::test {
namespace {

class KqhostPay : public KqhostTest {
 protected:
  void SetUp() override {
    DeclareTheSampleMonth();
    ASSERT_EQ(Run("declare feedback --month 201403").status, 0);
  }
  nlohmann::json Annual() { return AnnualDeclaration(); }
  // A bureau of its own over kqhost's bureau database.
  std::unique_ptr<bureau::Bureau> StartBureau(long paidAnswerDelayMs = 0) {
    bureau::BureauConfig config;
    config.dbPath = dir_ / "work/bureau.db";
    config.paidAnswerDelayMs = paidAnswerDelayMs;
    std::string error;
    std::unique_ptr<bureau::Bureau> b = bureau::Bureau::Start(config, &error);
    EXPECT_TRUE(b) << error;
    return b;
  }
  size_t Deductions(bureau::Bureau& b) {
    std::vector<bureau::VoucherDeduction> paid;
    std::string error;
    EXPECT_TRUE(bureau::FetchDeductions(b.Url(), paid, &error)) << error;
    return paid.size();
  }
  // The payment interrupted after the bureau deducted due is settled by the
  // next pay send: the register holds the deduction, the bureau made one.
  void ExpectSettledByTheNextPayment(const std::string& serial, double due) {
    std::unique_ptr<bureau::Bureau> b = StartBureau();
    ASSERT_TRUE(b);
    const std::string globals = "--bureau " + b->Url() + " ";
    const KqhostRun next = Run(globals + "pay send");
    EXPECT_EQ(next.status, 0) << next.err;
    EXPECT_NE(next.out.find(serial + ": an interrupted payment is paid again"), std::string::npos) << next.out;
    EXPECT_NE(next.out.find(serial + ": deducted "), std::string::npos) << next.out;
    EXPECT_EQ(Annual()["status"], "申报成功,扣款成功");
    const nlohmann::json listed = Json("pay list --status 1");
    ASSERT_EQ(listed.size(), 1u);
    EXPECT_EQ(listed[0]["SJYJSE"].get<double>(), due);
    EXPECT_EQ(listed[0]["KKFHDM"], "000");
    EXPECT_NE(listed[0]["DZSPHM"], "");
    EXPECT_EQ(Deductions(*b), 1u);
    // Settled: the next payment has nothing to pay again.
    const KqhostRun after = Run(globals + "pay send");
    EXPECT_EQ(after.status, 0) << after.err;
    EXPECT_EQ(after.out.find("interrupted"), std::string::npos) << after.out;
    EXPECT_EQ(Deductions(*b), 1u);
  }
};

// The bureau deducts but its answer comes after the payer's time-out: the
// payment fails with nothing stored, its journal entry stays, and the next
// pay send pays the batch again, which the bureau answers with the first
// deduction.
TEST_F(KqhostPay, APaymentWhoseAnswerIsLostIsSettledByTheNextOne) {
  const std::string serial = Annual()["WYSBH"].get<std::string>();
  const double due = Json("pay owed")[0]["SJYNSE"].get<double>();
  {
    std::unique_ptr<bureau::Bureau> slow = StartBureau(60000);  // let go when it stops
    ASSERT_TRUE(slow);
    const KqhostRun lost = Run("--bureau " + slow->Url() + " --net-timeout 3 pay send");
    EXPECT_EQ(lost.status, 1);
    EXPECT_NE(lost.err.find("(code 9002)"), std::string::npos) << lost.err;
    EXPECT_NE(lost.err.find("a later pay send pays its batches again"), std::string::npos) << lost.err;
    EXPECT_EQ(Deductions(*slow), 1u);
  }
  EXPECT_EQ(Annual()["status"], "申报成功,未扣款");
  EXPECT_TRUE(Json("pay list").empty());
  ExpectSettledByTheNextPayment(serial, due);
}

// The feedback cannot be stored (a fault at its commit): the batch's rows
// stay without the deduction, and the next pay send stores it.
TEST_F(KqhostPay, APaymentWhoseFeedbackWasNotStoredIsSettledByTheNextOne) {
  const std::string serial = Annual()["WYSBH"].get<std::string>();
  const double due = Json("pay owed")[0]["SJYNSE"].get<double>();
  Sql("CREATE TRIGGER lose BEFORE UPDATE OF KKFKTBBZ ON JWRYNDSBSBB WHEN NEW.KKFKTBBZ = 1 "
      "BEGIN SELECT RAISE(ABORT, 'the feedback is lost'); END");
  const KqhostRun lost = Run("pay send");
  EXPECT_EQ(lost.status, 1);
  EXPECT_NE(lost.err.find("(code 1000002)"), std::string::npos) << lost.err;
  Sql("DROP TRIGGER lose");
  EXPECT_EQ(Annual()["status"], "申报成功,未扣款");
  const nlohmann::json rows = Json("pay list");
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0]["KKFHDM"], "");
  ExpectSettledByTheNextPayment(serial, due);
}

TEST_F(KqhostPay, TheMonthIsPaidAndTheDeclarationShowsTheDeduction) {
  const std::string serial = Annual()["WYSBH"].get<std::string>();
  nlohmann::json owed = Json("pay owed --from 201403 --to 201403");
  ASSERT_EQ(owed.size(), 1u) << owed.dump(1);
  EXPECT_EQ(owed[0]["WYSBH"], serial);
  EXPECT_EQ(owed[0]["status"], "未扣款");
  ASSERT_FALSE(owed[0]["items"].empty());
  const double due = owed[0]["SJYNSE"].get<double>();
  EXPECT_GT(due, 0);

  KqhostRun paid = Run("pay send --from 201403 --to 201403");
  ASSERT_EQ(paid.status, 0) << paid.err;
  EXPECT_NE(paid.out.find(serial + ": deducted "), std::string::npos) << paid.out;
  EXPECT_EQ(Annual()["status"], "申报成功,扣款成功");
  // The declaration's next feedback reports the same deduction.
  ASSERT_EQ(Run("declare feedback --month 201403").status, 0);
  EXPECT_EQ(Annual()["status"], "申报成功,扣款成功");

  nlohmann::json listed = Json("pay list --status 1");
  ASSERT_EQ(listed.size(), 1u);
  EXPECT_EQ(listed[0]["SJYJSE"].get<double>(), due);
  EXPECT_EQ(listed[0]["KKFHDM"], "000");
  EXPECT_TRUE(Json("pay list --status 0").empty());

  // Nothing is owed any more: said, exit 0, and [] as JSON.
  KqhostRun nothing = Run("pay send --from 201403 --to 201403");
  EXPECT_EQ(nothing.status, 0);
  EXPECT_NE(nothing.out.find("Nothing owed: [2014年03月]"), std::string::npos) << nothing.out;
  EXPECT_EQ(Json("pay owed --from 201401 --to 201412"), nlohmann::json::array());
  KqhostRun bureau = Run("bureau declarations");
  EXPECT_NE(bureau.out.find(serial + ": paid "), std::string::npos) << bureau.out;
}

TEST_F(KqhostPay, ARefusedDeductionExitsWithOneAndCanBePaidAgain) {
  ASSERT_EQ(Run("bureau answer 6044 --reply deduction-failed --return-code 101 --message 账户余额不足").status, 0);
  KqhostRun refused = Run("pay send");
  EXPECT_EQ(refused.status, 1);
  EXPECT_NE(refused.out.find("not deducted: 账户余额不足 (code 101)"), std::string::npos) << refused.out;
  EXPECT_EQ(Annual()["status"], "申报成功,扣款失败");

  ASSERT_EQ(Run("bureau answer 6044 --reply no-files").status, 0);
  KqhostRun busy = Run("pay send");
  EXPECT_EQ(busy.status, 0) << busy.err;
  EXPECT_NE(busy.out.find("no deduction feedback yet"), std::string::npos) << busy.out;

  EXPECT_EQ(Run("pay send").status, 0);
  EXPECT_EQ(Annual()["status"], "申报成功,扣款成功");
  EXPECT_EQ(Run("bureau answer 6012 --reply no-files").status, 2) << "a reply form is for 6043 and 6044";
}

// A download that fails is a failure (exit 1, its code), never "nothing
// owed"; the payment sends nothing.
TEST_F(KqhostPay, AFailedDownloadIsNotNothingOwed) {
  for (const char* command : {"pay owed", "pay send"}) {
    SCOPED_TRACE(command);
    ASSERT_EQ(Run("bureau answer 6043 --reply malformed").status, 0);
    const KqhostRun r = Run(command);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out.find("Nothing owed"), std::string::npos) << r.out;
    EXPECT_NE(r.err.find("could not fetch the owed tax: 获取欠税明细信息失败，未找到欠税明细文件！ (code 2006004)"),
              std::string::npos)
        << r.err;
  }
  EXPECT_EQ(Annual()["status"], "申报成功,未扣款");
  EXPECT_TRUE(Json("pay list").empty());
}

TEST_F(KqhostPay, ThePayerValuesAreTheAgentsAndASetOneIsPaidUnder) {
  nlohmann::json shown = Json("agent show");
  EXPECT_EQ(shown["DJXH"], "10111010800000001");
  EXPECT_EQ(shown["SFXYH"], "3201000000001");
  nlohmann::json set = Json("agent set SFXYH=3201000000777 ZGSWJGDM=11101089999");
  EXPECT_EQ(set["SFXYH"], "3201000000777");
  EXPECT_EQ(set["ZGSWJGDM"], "11101089999");
  EXPECT_EQ(Run("agent set NOPE=1").status, 2);
  ASSERT_EQ(Run("pay send").status, 0);
  EXPECT_EQ(Json("pay list")[0]["SFXYH"], "3201000000777");
}

}  // namespace
}  // namespace kq::test
