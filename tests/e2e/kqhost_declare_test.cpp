// kqhost declare on the sample year, against the bureau simulator that
// kqhost starts in its own process over bureau.db in the working folder.
#include <gtest/gtest.h>

#include "kqhost_run.h"

namespace kq::test {
namespace {

class KqhostDeclare : public KqhostTest {
 protected:
  void SetUp() override {
    ASSERT_EQ(Run("init --sample").status, 0);
    ASSERT_EQ(Run("settle generate").status, 0);
  }
  nlohmann::json Declaration(const std::string& bblb) {
    for (const nlohmann::json& d : Json("declare list"))
      if (d["SDYF"] == "201403" && d["BBLB"] == bblb) return d;
    return {};
  }
};

TEST_F(KqhostDeclare, AFreshFolderDeclaresTheMonthAndTheBureauReceivesIt) {
  nlohmann::json generated = Json("declare generate");
  ASSERT_EQ(generated["declarations"].size(), 2u);
  EXPECT_EQ(generated["declarations"][0]["NSRC"], 8);
  EXPECT_EQ(generated["declarations"][0]["status"], "未申报");
  EXPECT_EQ(generated["declarations"][1]["NSRC"], 0);

  nlohmann::json sent = Json("declare send --month 201403");
  EXPECT_EQ(sent["sent"], 1);  // the other category holds no data
  nlohmann::json annual = Declaration("1");
  EXPECT_EQ(annual["SBBZ"], 2);
  EXPECT_EQ(annual["status"], "申报处理中");
  EXPECT_EQ(annual["BBMC"], "年度清算");
  EXPECT_EQ(Declaration("2")["status"], "未申报");

  nlohmann::json held = Json("bureau declarations");
  ASSERT_EQ(held.size(), 1u);
  EXPECT_EQ(held[0]["WYSBH"], annual["WYSBH"]);
  EXPECT_EQ(held[0]["SDYF"], "201403");
  EXPECT_EQ(held[0]["taxpayers"], 8);
  EXPECT_EQ(held[0]["rows"], 104);
  EXPECT_TRUE(held[0]["accepted"]) << held[0].dump(1);

  // Sent already: nothing of the month can be declared and holds data, which
  // is nothing to do (exit 0), said with its cause.
  KqhostRun again = Run("declare send --month 201403");
  EXPECT_EQ(again.status, 0);
  EXPECT_NE(again.out.find("Nothing to send: every declaration of month 201403 that holds settlements is past "
                           "sending (申报处理中)"),
            std::string::npos)
      << again.out;
  // A month without declarations names the step that makes them.
  KqhostRun none = Run("--json declare send --month 201402");
  EXPECT_EQ(none.status, 0);
  EXPECT_EQ(none.json()["nothing"], "month 201402 has no declarations; run kqhost declare generate --month 201402");
}

TEST_F(KqhostDeclare, AFailedSendIsBackToUndeclaredAndExitsWithOne) {
  ASSERT_EQ(Run("declare generate").status, 0);
  const std::string serial = Declaration("1")["WYSBH"];
  ASSERT_EQ(Run("bureau answer 6012 --result 9001 --message 局端繁忙").status, 0);
  KqhostRun failed = Run("declare send " + serial);
  EXPECT_EQ(failed.status, 1);
  EXPECT_NE(failed.err.find("局端繁忙 (code 9001)"), std::string::npos) << failed.err;
  EXPECT_NE(failed.out.find("未申报"), std::string::npos) << failed.out;
  EXPECT_EQ(Declaration("1")["SBBZ"], 1);
  EXPECT_TRUE(Json("bureau declarations").empty());

  // The answer was used once: the next send goes through.
  EXPECT_EQ(Run("declare send " + serial).status, 0);
  EXPECT_EQ(Json("bureau declarations").size(), 1u);

  EXPECT_EQ(Run("declare send").status, 2);
  EXPECT_EQ(Run("declare send --month 201403 X").status, 2);
  EXPECT_EQ(Run("declare send NO-SUCH-SERIAL").status, 1);
}

}  // namespace
}  // namespace kq::test
