// Feedback through the bureau simulator: the request, every declaration
// result, deduction results, the identification update, the report text,
// broken packages and a bureau that cannot be reached.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>

#include "platform/codepage.h"
#include "tests/declare/feedback_fixture.h"
#include "tests/declare/table_dump.h"

namespace kq::test {
namespace {

// Plays a declaration against the bureau simulator and checks both what feedback stores and what
// it tells the user. A test first sends or completes a declaration, then uses the serial it now
// carries to set the simulator's answer, and only then fetches feedback; without a set answer the
// declaration is accepted. After the fetch the declaration is read again through Current(),
// because a reference taken earlier serves as the state before. The report is compared as exact
// text, line ends included, so a changed blank line or rule fails here.
const std::string kRule(66, '-');
const std::string kStars(66, '*');

class Feedback : public FeedbackTest {};

TEST_F(Feedback, AnAcceptedDeclarationIsReportedAndStored) {
  SendMonth();
  const std::string wysbh = Current()->GetWYSBH();
  ASSERT_EQ(FetchFeedback(), 0) << DeclareMessage();
  Ref<IJWRYNDSBDeclareInfo> info = Current();
  EXPECT_EQ(info->GetWYSBH(), wysbh);
  EXPECT_EQ(info->GetSBBZ(), 2);
  EXPECT_EQ(info->GetSBFKBZ(), 3);
  EXPECT_EQ(info->GetSBFKXX(), "申报成功");
  EXPECT_EQ(info->GetKKFS(), 0);
  EXPECT_GT(info->GetSBFKSJ(), 0);
  // 32 characters is the length of an MD5 digest written in hexadecimal.
  EXPECT_EQ(info->GetMD5BM().size(), 32u);
  EXPECT_EQ(info->SBStatusName(), "申报成功,未扣款");

  char due[64];
  // The report shows amounts with two decimals. Nothing has been paid yet, so the same text is
  // expected as the amount due and as the amount still open.
  std::snprintf(due, sizeof due, "%.2f", info->GetSJYNSE().ToDouble());
  // The star rule stands in front of everything this run reported.
  const std::string report = FeedbackReport();
  EXPECT_EQ(report, "“获取反馈”操作完成。\r\n" + kStars + "\r\n\r\n【" + info->GetBBMC() + "】\r\n" + "\r\n" + kRule +
                        "\r\n申报反馈信息如下：\r\n所得月份：2014年03月\r\n申报反馈信息：申报成功\r\n" +
                        "\r\n所得月份：2014年03月\r\n申报结果：申报成功\r\n扣款结果：应扣款金额：" + due +
                        "，已扣款金额：0.00，未扣款金额：" + due + "\r\n");
}

// A package of every member kind while an invalidation is pending: the
// invalidation's answer stands in the report instead of the first pass's
// lines, the identification update after it.
TEST_F(Feedback, APackageOfEveryMemberKindReportsLineForLine) {
  DeclareAccepted();
  const std::string wysbh = Current()->GetWYSBH();
  // Must come before the fetch: the pending invalidation is what makes the report drop the first
  // pass's lines.
  ASSERT_EQ(declare().InvalidDeclare(Current().get(), nullptr), 0) << DeclareMessage();
  Deduct(wysbh, 1, "10.00", "10.00", "扣款成功");
  Assign("208", "P001", "FOREIGN0001");
  ASSERT_EQ(FetchFeedback(), 0) << DeclareMessage();
  Ref<IJWRYNDSBDeclareInfo> info = Current();
  EXPECT_EQ(info->GetZFBZ(), 1);
  // The deduction is stored all the same, although the report below does not mention it.
  EXPECT_EQ(info->GetKKFKBZ(), 1);
  EXPECT_EQ(info->GetSJYJSE(), Currency::FromInt(10));
  EXPECT_EQ(FeedbackReport(), "“获取反馈”操作完成。\r\n" + kStars + "\r\n\r\n【" + info->GetBBMC() + "】\r\n\r\n" + kRule +
                                  "\r\n作废反馈信息如下：\r\n所得月份：2014年03月\r\n作废反馈信息：作废成功\r\n\r\n\r\n" + kRule +
                                  "\r\n更新纳税人识别号结果如下：\r\n一共1个人，成功更新1个人。\r\n");
}

// The same without an invalidation: the first pass's lines in member order,
// then the update.
TEST_F(Feedback, APackageOfResultDeductionSummaryAndUpdateReportsLineForLine) {
  DeclareAccepted();
  Deduct(Current()->GetWYSBH(), 1, "10.00", "10.00", "扣款成功");
  Assign("208", "P001", "FOREIGN0001");
  ASSERT_EQ(FetchFeedback(), 0) << DeclareMessage();
  const std::string month = "所得月份：2014年03月\r\n";
  // The deduction's own text comes first and the summary after it, with 10.00 due less 10.00 paid
  // leaving 0.00 open.
  EXPECT_EQ(FeedbackReport(), "“获取反馈”操作完成。\r\n" + kStars + "\r\n\r\n【" + Current()->GetBBMC() + "】\r\n\r\n" +
                                  kRule + "\r\n申报反馈信息如下：\r\n" + month + "申报反馈信息：申报成功\r\n\r\n" + kRule +
                                  "\r\n扣款反馈信息如下：\r\n" + month + "扣款成功\r\n\r\n" + month +
                                  "申报结果：申报成功\r\n扣款结果：应扣款金额：10.00，已扣款金额：10.00，未扣款金额：0.00\r\n\r\n\r\n" +
                                  kRule + "\r\n更新纳税人识别号结果如下：\r\n一共1个人，成功更新1个人。\r\n");
}

TEST_F(Feedback, EveryDeclarationResultMovesTheFlagsAsItSays) {
  // newSerial tells whether the declaration must leave the fetch with another serial, applied
  // whether the bureau's text is stored with it.
  struct Case {
    int32_t sfcg;
    int32_t sbbz, sbfkbz, kkfkbz;
    bool newSerial, applied;
  } cases[] = {
      {0, 1, 4, 0, true, true},    // refused: declarable again under a new serial
      {1, 2, 3, 0, false, true},   // accepted
      {2, 2, 5, 0, false, true},   // still being processed
      {3, 2, 3, 3, false, true},   // accepted, nothing to pay
      {7, 1, 4, 0, true, true},    // refused after the network declaration
      {9, 2, 5, 0, false, false},  // a result nobody knows changes nothing
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("sfcg " + std::to_string(c.sfcg));
    // Clears the month so that each result meets a freshly generated and sent declaration, not the
    // flags the case before left behind.
    Sql("DELETE FROM JWRYNDSBSBB");
    ASSERT_EQ(declare().GenerateDeclareInfo("201403", nullptr), 0) << DeclareMessage();
    SendMonth();
    const std::string wysbh = Current()->GetWYSBH();
    Decide(wysbh, c.sfcg, "结果" + std::to_string(c.sfcg));
    ASSERT_EQ(FetchFeedback(), 0) << DeclareMessage();
    Ref<IJWRYNDSBDeclareInfo> info = Current();
    EXPECT_EQ(info->GetSBBZ(), c.sbbz);
    EXPECT_EQ(info->GetSBFKBZ(), c.sbfkbz);
    EXPECT_EQ(info->GetKKFKBZ(), c.kkfkbz);
    // Results 2 and 9 end with the same flags; only the stored text further down tells them apart,
    // since 2 is applied and 9 is not.
    EXPECT_EQ(info->GetWYSBH() != wysbh, c.newSerial);
    if (c.newSerial) {
      // A new serial keeps the first 25 characters of the old one and differs only after them.
      EXPECT_EQ(info->GetWYSBH().substr(0, 25), wysbh.substr(0, 25));
    }
    EXPECT_EQ(info->GetSBFKXX(), c.applied ? "结果" + std::to_string(c.sfcg) : "");
    // The report repeats the bureau's text even for result 9, which stores nothing, so the user
    // still learns of it.
    EXPECT_NE(FeedbackReport().find("申报反馈信息：结果" + std::to_string(c.sfcg) + "\r\n"), std::string::npos);
  }
}

// The bureau's text may name a taxpayer in any script: the report the host
// reads is UTF-8 (no byte order mark) and keeps it whole.
TEST_F(Feedback, TheReportKeepsTheBureausTextWhole) {
  SendMonth();
  // Hangul and the letter Ø have no place in GBK, so a detour through that code page anywhere on
  // the way would damage this text.
  const std::string text = "申报失败：row 2 (김민준, Søren Ødegaard): ynse is not the table's";
  Decide(Current()->GetWYSBH(), 0, text);
  ASSERT_EQ(FetchFeedback(), 0) << DeclareMessage();
  const std::string report = FeedbackReport();
  // Finding the first line at position 0 also rules out a byte order mark in front of it.
  EXPECT_EQ(report.rfind("“获取反馈”操作完成。\r\n", 0), 0u) << report;
  EXPECT_NE(report.find("申报反馈信息：" + text + "\r\n"), std::string::npos) << report;
}

TEST_F(Feedback, AResultSevenForAnExportedDeclarationChangesNothingButIsReported) {
  SendMonth();
  Ref<IJWRYNDSBDeclareInfo> info = Current();
  // This alone sets the case apart from result 7 in the table above, where the flag moves to 4 and
  // the serial changes. Here the flag stays at 5, as it was after sending.
  info->SetSBFS(1);
  ASSERT_EQ(declare().SaveDeclareInfo(info.get()), 0);
  Decide(info->GetWYSBH(), 7, "导出的申报");
  ASSERT_EQ(FetchFeedback(), 0) << DeclareMessage();
  EXPECT_EQ(Current()->GetSBFKBZ(), 5);
  EXPECT_EQ(Current()->GetWYSBH(), info->GetWYSBH());
  EXPECT_NE(FeedbackReport().find("申报反馈信息：导出的申报"), std::string::npos);
}

TEST_F(Feedback, TaxOfAtMostOneYuanNeedsNoDeduction) {
  SendMonth();
  Ref<IJWRYNDSBDeclareInfo> info = Current();
  // 0.80 lies under the limit of one yuan, so an accepted declaration ends as needing no deduction
  // instead of as not yet deducted.
  info->SetSJYNSE(Currency::FromDouble(0.80));
  ASSERT_EQ(declare().SaveDeclareInfo(info.get()), 0);
  ASSERT_EQ(FetchFeedback(), 0) << DeclareMessage();
  EXPECT_EQ(Current()->SBStatusName(), "申报成功,无需扣款");
}

TEST_F(Feedback, DeductionResultsAreStoredAsTheBureauReportsThem) {
  struct Case {
    int32_t flag;
    const char* due;
    const char* paid;
    int32_t kkfkbz;
    double sjyjse;
    const char* status;
  } cases[] = {
      {1, "120.50", "120.50", 1, 120.50, "申报成功,扣款成功"},
      {1, "0", "0", 3, 0, "申报成功,无需扣款"},            // nothing was due
      {1, "30.00", "0.40", 1, 0, "申报成功,扣款成功"},     // a paid amount below one yuan counts as none
      {2, "120.50", "0", 2, 0, "申报成功,扣款失败"},
      {4, "120.50", "0", 4, 0, "申报成功,扣款已冻结"},
  };
  // Declared once for all cases: each deduction result must replace the one before, so the flag
  // goes from 1 to 3 and back to 1 before it reaches 2 and 4.
  DeclareAccepted();
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.flag) + " " + c.due);
    Deduct(Current()->GetWYSBH(), c.flag, c.due, c.paid, "扣款结果" + std::to_string(c.flag));
    ASSERT_EQ(FetchFeedback(), 0) << DeclareMessage();
    Ref<IJWRYNDSBDeclareInfo> info = Current();
    EXPECT_EQ(info->GetKKFKBZ(), c.kkfkbz);
    // The amount due is taken over from the bureau's result, replacing what the declaration held.
    // For 30.00 due and 0.40 paid, 30.00 is stored as due and 0 as paid.
    EXPECT_EQ(info->GetSJYNSE(), Currency::FromDouble(std::stod(c.due)));
    EXPECT_EQ(info->GetSJYJSE(), Currency::FromDouble(c.sjyjse));
    EXPECT_EQ(info->GetKKFKXX(), "扣款结果" + std::to_string(c.flag));
    EXPECT_EQ(info->SBStatusName(), c.status);
    EXPECT_NE(FeedbackReport().find("扣款反馈信息如下：\r\n所得月份：2014年03月\r\n扣款结果" + std::to_string(c.flag)),
              std::string::npos);
  }
}

TEST_F(Feedback, AssignedIdentificationNumbersReachTheRegister) {
  DeclareAccepted();
  Assign("208", "P001", "FOREIGN0001");  // N001's passport
  // Nobody in the register has this passport: it counts among the 2 people of the update but not
  // among the 1 updated, and the fetch still succeeds.
  Assign("208", "NOSUCHPASSPORT", "FOREIGN0009");
  ASSERT_EQ(FetchFeedback(), 0) << DeclareMessage();
  EXPECT_EQ(Count("SELECT COUNT(*) FROM NSRJCXXZB WHERE NSRSBH = 'FOREIGN0001'"), 1);
  const std::string report = FeedbackReport();
  EXPECT_NE(report.find("\r\n\r\n" + kRule + "\r\n更新纳税人识别号结果如下：\r\n一共2个人，成功更新1个人。\r\n"),
            std::string::npos)
      << report;
  // Sent once: the next feedback has no update.
  ASSERT_EQ(FetchFeedback(), 0) << DeclareMessage();
  EXPECT_EQ(FeedbackReport().find("更新纳税人识别号"), std::string::npos);
}

TEST_F(Feedback, TheRequestCarriesTheThreeListsAndTheGbkRequestFile) {
  DeclareAccepted();
  const std::string digest = Current()->GetMD5BM();
  // Asked twice, answered with a package each, applied one after the other.
  ASSERT_EQ(FetchFeedback({"1", "1"}), 0) << DeclareMessage();
  std::string request;
  for (const auto& e : std::filesystem::directory_iterator(dir_ / "work"))
    if (e.path().filename().string().rfind("Request_6022_", 0) == 0) {
      // Read as raw bytes, since the file is GBK and is converted only for the comparison.
      std::ifstream in(e.path(), std::ios::binary);
      std::stringstream s;
      s << in.rdbuf();
      request = s.str();
    }
  ASSERT_FALSE(request.empty());
  // The whole file must match, not a part of it. The agent's name may be anything but empty,
  // SWDJZH may be empty, and the request date is checked only for its form because it changes from
  // run to run.
  EXPECT_TRUE(std::regex_match(
      platform::GbkToUtf8(request),
      std::regex("<\\?xml version=\"1.0\" encoding=\"GBK\"\\?><DZSBB>  <QQIDFK>    <BTXX KJYWRBM=\"911101087000000001\" "
                 "KJYWRMC=\"[^\"]+\" SWDJZH=\"[^\"]*\" FFYF=\"201403\" QQRQ=\"\\d{4}-\\d\\d-\\d\\d\" WJLX=\"20\" "
                 "FILEVERSION=\"1.02\"/>    <QQID/>    <SLID/>    <SBLX/>    <SBCS/>  </QQIDFK></DZSBB>")))
      << platform::GbkToUtf8(request);
  // The digest sent back is the last package's, each one fresh.
  EXPECT_NE(Current("1")->GetMD5BM(), digest);
  const std::string report = FeedbackReport();
  // The first pair of star rules must begin right behind the opening line, so the position found
  // equals that line's length in bytes.
  EXPECT_EQ(report.find(kStars + "\r\n" + kStars + "\r\n"), std::string("“获取反馈”操作完成。\r\n").size()) << report;
}

TEST_F(Feedback, NothingSelectedIsRefused) {
  Ref<IJWRYNDSBDeclareInfos> none = declare().NewDeclareInfos();
  EXPECT_EQ(declare().Feedback(none.get(), nullptr), -1);
  EXPECT_EQ(DeclareCode(), 1);
  EXPECT_EQ(DeclareMessage(), "请选择待反馈的报表！");
  // A null selection is refused with the same return value as an empty one.
  EXPECT_EQ(declare().Feedback(nullptr, nullptr), -1);
}

TEST_F(Feedback, ABureauThatIsDownOrSilentChangesNothing) {
  SendMonth();
  // Taken after sending, so the comparison covers the sent declaration too: a failed fetch must
  // leave its flags, serial and digest as they were.
  const TableContents before = DumpTables(*parts().db);
  NextAnswer("6022", 0, "", true);
  PointNetAt(Url(), 500);
  EXPECT_EQ(FetchFeedback(), -1);
  EXPECT_EQ(DeclareCode(), 9002) << DeclareMessage();
  EXPECT_EQ(DumpTables(*parts().db), before);

  NextAnswer("6022", 9001, "局端繁忙");
  PointNetAt(Url());
  EXPECT_EQ(FetchFeedback(), -1);
  EXPECT_EQ(DeclareCode(), 9001);
  // An error the bureau answers with reaches the user with its own code and text, unlike the
  // failed exchange above, which gets 9002.
  EXPECT_EQ(DeclareMessage(), "局端繁忙");
  EXPECT_EQ(DumpTables(*parts().db), before);
}

TEST_F(Feedback, BrokenPackagesFailAloneAndWriteNothingOutsideTheirFolder) {
  // The first three kinds fail while the package is unpacked or found empty; the last unpacks and
  // fails only when its content is read, hence the different opening of its line.
  struct Case {
    const char* kind;
    const char* line;
  } cases[] = {
      {"not-zip", "解析反馈文件失败。原因：解压缩失败。"},
      {"escaping-path", "解析反馈文件失败。原因：解压缩失败。"},
      {"empty", "解析反馈文件失败。原因：反馈文为空。"},
      {"not-xml", "处理反馈信息出错！具体信息：申报反馈文件非法！"},
  };
  SendMonth();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kind);
    const TableContents before = DumpTables(*parts().db);
    Broken(c.kind);
    EXPECT_EQ(FetchFeedback(), -1);
    const std::string report = FeedbackReport();
    EXPECT_NE(report.find(c.line), std::string::npos) << report;
    EXPECT_EQ(DumpTables(*parts().db), before);
    // Both places lie outside the package's own folder, where an entry whose name climbs out of it
    // could land.
    EXPECT_FALSE(std::filesystem::exists(dir_ / "escaped.xml"));
    EXPECT_FALSE(std::filesystem::exists(dir_ / "work/escaped.xml"));
  }
  // The next feedback applies.
  ASSERT_EQ(FetchFeedback(), 0) << DeclareMessage();
  // The declaration was sent once, before the loop, and is still waiting for its answer after four
  // failures, so a good package can settle it.
  EXPECT_EQ(Current()->GetSBFKBZ(), 3);
}

TEST_F(Feedback, APackageOfAnotherSerialKeepsWhatTheOthersReported) {
  SendMonth();
  Broken("foreign-serial");
  // -1 does not mean that nothing was stored: one bad package fails the whole call, while the good
  // one beside it is applied and reported.
  EXPECT_EQ(FetchFeedback(), -1);
  EXPECT_EQ(Current()->GetSBFKBZ(), 3);  // its own package applied
  const std::string report = FeedbackReport();
  EXPECT_NE(report.find("本地校验信息：局端反馈信息与本次申报信息不符，请联系服务商！"), std::string::npos);
  EXPECT_NE(report.find("申报反馈信息：申报成功"), std::string::npos) << report;
}

}  // namespace
}  // namespace kq::test
