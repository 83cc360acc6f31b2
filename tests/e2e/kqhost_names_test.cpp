// Names that the ANSI code page (GBK) cannot hold (김민준, Søren Ødegaard)
// come through kqhost whole: in the module's reports, in kqhost's messages
// and in the log, which are all UTF-8 without a byte order mark.
#include <gtest/gtest.h>

#include "host/text_encoding.h"
#include "kqhost_run.h"

namespace kq::test {
namespace {

class KqhostNames : public KqhostTest {
 protected:
  void SetUp() override { ASSERT_EQ(Run("init --sample").status, 0); }
  std::string Log() { return ReadFile(dir_ / "work/kq.log"); }
  // The text is UTF-8 without a byte order mark and no name lost a character.
  static void ExpectWhole(const std::string& text, const std::string& what) {
    EXPECT_EQ(host::ValidUtf8Length(text), text.size()) << what;
    EXPECT_NE(text.rfind("\xEF\xBB\xBF", 0), 0u) << what;
    EXPECT_EQ(text.find("??"), std::string::npos) << what << ":\n" << text;
  }
};

TEST_F(KqhostNames, AFailedGenerationNamesTheTaxpayerInTheReportAndTheLog) {
  Sql("CREATE TRIGGER refuse BEFORE INSERT ON JWRYNDSBHZB WHEN NEW.NSRID = 'N1002' "
      "BEGIN SELECT RAISE(ABORT, 'UNIQUE constraint failed: JWRYNDSBHZB.NSRID'); END");
  const std::string failed = "保存纳税人【김민준】数据出错。";
  const KqhostRun text = Run("settle generate --nsrid N1002 --nsrid N1008");
  EXPECT_EQ(text.status, 1);
  EXPECT_NE(text.out.find("共处理2条记录：成功1条，失败1条。\n  其中：\n  " + failed + "\n"), std::string::npos)
      << text.out;
  ExpectWhole(text.out, "standard output");

  const KqhostRun json = Run("--json settle generate --nsrid N1002");
  EXPECT_EQ(json.status, 1);
  const nlohmann::json j = Parsed(json, "settle generate");
  EXPECT_EQ(j["report"]["text"], "共处理1条记录：失败1条。\r\n其中：\r\n" + failed);
  EXPECT_EQ(j["failed"][0]["XM"], "김민준");
  EXPECT_EQ(j["failed"][0]["cause"], failed);
  EXPECT_EQ(j["error"]["message"], "1 settlement not stored: " + failed);

  const std::string log = Log();
  EXPECT_NE(log.find("kqhost settle generate: 1 settlement not stored | 共处理1条记录：失败1条。 其中： " + failed),
            std::string::npos)
      << log;
  ExpectWhole(log, "the log");
}

TEST_F(KqhostNames, ARefusedEditAndTheFeedbackKeepTheNames) {
  ASSERT_EQ(Run("settle generate").status, 0);
  const std::string wyid = WyidOf("N1008");
  ASSERT_EQ(Run("declare generate").status, 0);
  ASSERT_EQ(Run("declare send --month 201403").status, 0);

  const KqhostRun refused = Run("settle set " + wyid + " 201306 YZJSE=300");
  EXPECT_EQ(refused.status, 1);
  const std::string said = "of N1008 Søren Ødegaard is declared and cannot be changed";
  EXPECT_NE(refused.err.find(said), std::string::npos) << refused.err;
  const KqhostRun json = Run("--json settle set " + wyid + " 201306 YZJSE=300");
  EXPECT_NE(json.json()["error"]["message"].get<std::string>().find(said), std::string::npos) << json.out;

  // The bureau refuses the declaration in a text that names two taxpayers.
  const std::string verdict = "申报失败：rows：row 2 (김민준), row 8 (Søren Ødegaard): ynse differs from the tax table";
  const std::string serial = AnnualDeclaration()["WYSBH"];
  ASSERT_EQ(Run("bureau decide " + serial + " --result 0 --message " + Quoted(verdict)).status, 0);
  const KqhostRun feedback = Run("declare feedback --month 201403");
  EXPECT_EQ(feedback.status, 0) << feedback.err;
  EXPECT_NE(feedback.out.find("申报反馈信息：" + verdict), std::string::npos) << feedback.out;
  ExpectWhole(feedback.out, "the feedback");
  EXPECT_EQ(AnnualDeclaration()["SBFKXX"], verdict);

  const std::string log = Log();
  EXPECT_NE(log.find("kqhost settle set: the settlement " + wyid + " " + said), std::string::npos) << log;
  ExpectWhole(log, "the log");
}

}  // namespace
}  // namespace kq::test
