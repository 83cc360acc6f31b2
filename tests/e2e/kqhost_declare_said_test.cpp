// What kqhost declare says: what a generation changed, what a result code
// without a message means, a code of success other than 0.
#include <gtest/gtest.h>

#include "kqhost_run.h"

namespace kq::test {
namespace {

class KqhostDeclareSaid : public KqhostTest {
 protected:
  void SetUp() override {
    ASSERT_EQ(Run("init --sample").status, 0);
    ASSERT_EQ(Run("settle generate").status, 0);
  }
};

TEST_F(KqhostDeclareSaid, GenerateAgainSaysWhatChanged) {
  const nlohmann::json first = Json("declare generate");
  ASSERT_EQ(first["changes"].size(), 2u);
  for (const auto& [serial, change] : first["changes"].items()) EXPECT_EQ(change, "new") << serial;
  const nlohmann::json again = Json("declare generate");
  EXPECT_EQ(again["changes"].size(), 2u);
  for (const auto& [serial, change] : again["changes"].items()) EXPECT_EQ(change, "unchanged") << serial;
  // An edit of a settlement changes the annual declaration's totals only.
  ASSERT_EQ(Run("settle set N1008 201306 YZJSE=300").status, 0);
  const KqhostRun edited = Run("declare generate");
  ASSERT_EQ(edited.status, 0) << edited.err;
  EXPECT_NE(edited.out.find("(年度清算): SJYNSE 300.00 -> 0.00, YBTSE 300.00 -> 0.00\n"), std::string::npos)
      << edited.out;
  EXPECT_NE(edited.out.find("(离境清算): unchanged\n"), std::string::npos) << edited.out;
}

// Declarations of a month without settlements hold none: nothing to send,
// said with that cause.
TEST_F(KqhostDeclareSaid, NothingToSendNamesDeclarationsWithoutSettlements) {
  ASSERT_EQ(Run("--month 201405 declare generate").status, 0);
  const KqhostRun r = Run("--month 201405 declare send --month 201405");
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "Nothing to send: the declarations of month 201405 hold no settlements (kqhost settle generate "
                   "makes them).\n");
}

TEST_F(KqhostDeclareSaid, ACodeWithoutAMessageSaysWhatItMeans) {
  ASSERT_EQ(Run("declare generate").status, 0);
  ASSERT_EQ(Run("bureau answer 6012 --result 9002").status, 0);
  const KqhostRun failed = Run("declare send --month 201403");
  EXPECT_EQ(failed.status, 1);
  EXPECT_NE(failed.err.find("kqhost: the declarations were not all sent: no answer within the time-out (code 9002)"),
            std::string::npos)
      << failed.err;
  // Sent under another code of success: shown with the count.
  ASSERT_EQ(Run("bureau answer 6012 --result 7").status, 0);
  const KqhostRun sent = Run("declare send --month 201403");
  EXPECT_EQ(sent.status, 0) << sent.err;
  EXPECT_NE(sent.out.find("1 declaration sent to the bureau.\nThe bureau answered code 7.\n"), std::string::npos)
      << sent.out;
  const nlohmann::json held = Json("bureau declarations");
  EXPECT_EQ(held.size(), 1u);
}

}  // namespace
}  // namespace kq::test
