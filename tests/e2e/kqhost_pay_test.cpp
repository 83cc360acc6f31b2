// kqhost pay owed, send and list on the sample year, against the bureau
// simulator kqhost starts over bureau.db in the working folder: the month
// declared, accepted, paid and shown as deducted; a refused and a second
// payment; nothing owed.
#include <gtest/gtest.h>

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
};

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
