// kqhost declare feedback, amend, revoke and invalidate on the sample year,
// and kqhost bureau's settings of the feedback side, against the bureau
// simulator kqhost starts over bureau.db in the working folder.
#include <gtest/gtest.h>

#include <filesystem>

#include "kqhost_run.h"

namespace kq::test {
namespace {

// Each test starts with the sample month sent and its annual declaration waiting for the bureau's
// answer (申报处理中). Every step is a kqhost command that moves the declaration on, and Annual() then
// reads it again, so the checks see what was stored and not only what was printed.
class KqhostFeedback : public KqhostTest {
 protected:
  void SetUp() override { DeclareTheSampleMonth(); }
  nlohmann::json Annual() { return AnnualDeclaration(); }
  // Read afresh at each call: an amendment has a serial of its own, so the value changes after
  // declare amend. A test that needs the earlier serial keeps it first.
  std::string Serial() { return Annual()["WYSBH"].get<std::string>(); }
};

TEST_F(KqhostFeedback, TheFeedbackIsAppliedAndItsReportPrinted) {
  const std::string serial = Serial();
  KqhostRun text = Run("declare feedback --month 201403");
  ASSERT_EQ(text.status, 0) << text.err;
  EXPECT_NE(text.out.find("申报反馈信息：申报成功"), std::string::npos) << text.out;
  EXPECT_NE(text.out.find(serial + ": 申报处理中 -> 申报成功,未扣款"), std::string::npos) << text.out;
  nlohmann::json annual = Annual();
  EXPECT_EQ(annual["status"], "申报成功,未扣款");
  EXPECT_EQ(annual["actions"], nlohmann::json::array({"feedback", "amend", "invalidate"}));

  // --json: the status before and after and the report's lines.
  ASSERT_EQ(Run("bureau deduct " + serial + " --result 1 --due 300.00 --paid 300.00 --message 扣款成功").status, 0);
  nlohmann::json j = Json("declare feedback " + serial);
  ASSERT_EQ(j["declarations"].size(), 1u);
  EXPECT_EQ(j["declarations"][0]["before"]["status"], "申报成功,未扣款");
  EXPECT_EQ(j["declarations"][0]["after"]["status"], "申报成功,扣款成功");
  EXPECT_EQ(j["report"][0], "“获取反馈”操作完成。");
  // The deduction's line is looked for in the whole report, as only the first line has a fixed
  // place here.
  bool deduction = false;
  for (const auto& line : j["report"]) deduction = deduction || line == "扣款成功";
  EXPECT_TRUE(deduction) << j.dump(1);
  // No report file is left behind.
  for (const auto& e : std::filesystem::recursive_directory_iterator(dir_.path()))
    EXPECT_NE(e.path().extension(), ".~tmp") << e.path();
}

TEST_F(KqhostFeedback, AFailedPackageOrAnUnreachableBureauExitsWithOne) {
  ASSERT_EQ(Run("bureau answer 6022 --broken not-zip").status, 0);
  KqhostRun broken = Run("declare feedback --month 201403");
  EXPECT_EQ(broken.status, 1);
  // A package that cannot be unpacked is told in the report on standard output, while the bureau's
  // own result code below goes to standard error. Both exit with 1 and leave the status as it was,
  // so the feedback can be fetched again.
  EXPECT_NE(broken.out.find("解析反馈文件失败。原因：解压缩失败。"), std::string::npos) << broken.out;
  EXPECT_EQ(Annual()["status"], "申报处理中");

  ASSERT_EQ(Run("bureau answer 6022 --result 9001 --message 局端繁忙").status, 0);
  KqhostRun busy = Run("declare feedback --month 201403");
  EXPECT_EQ(busy.status, 1);
  EXPECT_NE(busy.err.find("nothing changed"), std::string::npos) << busy.err;
  EXPECT_NE(busy.err.find("局端繁忙 (code 9001)"), std::string::npos) << busy.err;
  EXPECT_EQ(Annual()["status"], "申报处理中");

  EXPECT_EQ(Run("declare feedback").status, 2);
  EXPECT_EQ(Run("bureau answer 6022 --broken sideways").status, 2);
}

TEST_F(KqhostFeedback, ActionsAreOfferedOnlyWhereAllowed) {
  const std::string serial = Serial();
  struct Case {
    const char* command;
  } refused[] = {{"declare amend "}, {"declare revoke "}, {"declare invalidate "}};
  // A declaration sent but not yet answered allows feedback only, so each of the three is refused
  // with its status and the action that is allowed.
  for (const Case& c : refused) {
    KqhostRun r = Run(c.command + serial);
    EXPECT_EQ(r.status, 1) << c.command;
    EXPECT_NE(r.err.find("(申报处理中) cannot be"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("allowed: feedback"), std::string::npos) << r.err;
  }
  EXPECT_EQ(Run("declare amend NO-SUCH-SERIAL").status, 1);
  EXPECT_EQ(Run("declare amend").status, 2);
}

TEST_F(KqhostFeedback, AClerksSessionAmendsRevokesAndInvalidates) {
  ASSERT_EQ(Run("declare feedback --month 201403").status, 0);
  const std::string declared = Serial();

  // The amendment becomes the month's annual declaration and is not sent yet, hence send and
  // revoke. Revoking it makes the declared one current again, with its old serial.
  ASSERT_EQ(Run("declare amend " + declared).status, 0);
  nlohmann::json amendment = Annual();
  EXPECT_EQ(amendment["SBLX"], 1);
  EXPECT_EQ(amendment["XZCS"], 1);
  EXPECT_EQ(amendment["actions"], nlohmann::json::array({"send", "revoke"}));
  ASSERT_EQ(Run("declare revoke " + amendment["WYSBH"].get<std::string>()).status, 0);
  EXPECT_EQ(Serial(), declared);

  ASSERT_EQ(Run("declare amend " + declared).status, 0);
  const std::string second = Serial();
  ASSERT_EQ(Run("declare send " + second).status, 0);
  ASSERT_EQ(Run("declare feedback " + second).status, 0);
  ASSERT_EQ(Annual()["status"], "申报成功,未扣款");

  ASSERT_EQ(Run("declare invalidate " + second).status, 0);
  EXPECT_EQ(Annual()["status"], "作废处理中");
  // Two feedbacks are needed: the first settles the invalidation, the second puts a new undeclared
  // declaration in place. SBCS is 3 although four were made, one of which was revoked.
  ASSERT_EQ(Run("declare feedback --month 201403").status, 0);
  EXPECT_EQ(Annual()["status"], "申报成功,作废成功");
  KqhostRun withdrawn = Run("declare feedback --month 201403");
  ASSERT_EQ(withdrawn.status, 0);
  nlohmann::json fresh = Annual();
  EXPECT_EQ(fresh["status"], "未申报");
  EXPECT_EQ(fresh["SBCS"], 3);
  EXPECT_EQ(SqlRow("SELECT COUNT(*) FROM JWRYNDSBSBB WHERE BBLB = '1' AND SBBZ = 3"), std::vector<std::string>{"2"});

  nlohmann::json held = Json("bureau declarations");
  // The bureau holds two: the first declaration and the second amendment. The revoked amendment
  // was never sent.
  ASSERT_EQ(held.size(), 2u);
  EXPECT_EQ(held[1]["feedback"]["verdict"], 6);
  EXPECT_EQ(held[1]["feedback"]["invalidation"]["treatment"], "grant");
}

}  // namespace
}  // namespace kq::test
