// Invalidation through the bureau simulator: the request ("6047") as the
// bureau reads it, granted, refused and lost requests, a request that
// cannot be sent, and the withdrawal of every version by result 6.
#include <gtest/gtest.h>

#include "tests/declare/feedback_fixture.h"
#include "tests/declare/table_dump.h"

namespace kq::test {
namespace {

const std::string kRule(66, '-');

class Withdrawal : public FeedbackTest {
 protected:
  int32_t Invalidate() { return declare().InvalidDeclare(Current().get(), nullptr); }
  int64_t Rows(const std::string& where) { return Count("SELECT COUNT(*) FROM JWRYNDSBSBB WHERE " + where); }
};

TEST_F(Withdrawal, AGrantedRequestIsAnsweredThenTheDeclarationIsWithdrawn) {
  DeclareAccepted();
  Ref<IJWRYNDSBDeclareInfo> declared = Current();
  ASSERT_TRUE(declared->CanInvalidDeclare());
  ASSERT_EQ(Invalidate(), 0) << DeclareMessage();
  Ref<IJWRYNDSBDeclareInfo> pending = Current();
  EXPECT_EQ(pending->GetZFBZ(), 2);
  EXPECT_FALSE(pending->GetZFPCH().empty());
  EXPECT_GT(pending->GetZFSJ(), 0);
  EXPECT_EQ(pending->SBStatusName(), "作废处理中");
  EXPECT_TRUE(pending->IsInvalidIng());

  // The bureau answers the request: 申报成功,作废成功.
  ASSERT_EQ(FetchFeedback(), 0) << DeclareMessage();
  Ref<IJWRYNDSBDeclareInfo> granted = Current();
  EXPECT_EQ(granted->GetZFBZ(), 1);
  EXPECT_EQ(granted->GetZFFKXX(), "作废成功");
  EXPECT_EQ(granted->SBStatusName(), "申报成功,作废成功");
  const std::string report = FeedbackReport();
  EXPECT_NE(report.find("\r\n" + kRule + "\r\n作废反馈信息如下：\r\n所得月份：2014年03月\r\n作废反馈信息：作废成功\r\n"),
            std::string::npos)
      << report;
  // The first pass's text is not shown while the invalidation is answered.
  EXPECT_EQ(report.find("申报反馈信息如下："), std::string::npos) << report;

  // Then the withdrawal: every version invalidated, a fresh row open.
  ASSERT_EQ(FetchFeedback(), 0) << DeclareMessage();
  EXPECT_EQ(Rows("SBBZ = 3"), 1);
  EXPECT_EQ(Rows("SBBZ = 3 AND SBFKXX = '申报已作废'"), 1);
  Ref<IJWRYNDSBDeclareInfo> fresh = Current();
  EXPECT_NE(fresh->GetWYSBH(), declared->GetWYSBH());
  EXPECT_EQ(fresh->GetSBBZ(), 1);
  EXPECT_EQ(fresh->GetSBFKBZ(), 6);
  EXPECT_EQ(fresh->GetZFBZ(), -2);
  EXPECT_EQ(fresh->GetXZCS(), 0);
  EXPECT_EQ(fresh->GetSBLX(), 0);
  EXPECT_EQ(fresh->GetSBCS(), declared->GetSBCS() + 1);
  EXPECT_EQ(fresh->SBStatusName(), "未申报");
  // ... and it can be declared again, and is accepted.
  DeclareAccepted();
}

TEST_F(Withdrawal, AWithdrawalOfAMonthWithTwoAmendmentsRetiresAllThreeRows) {
  DeclareAccepted();
  for (int n = 1; n <= 2; ++n) {
    ASSERT_EQ(declare().StartAmendDeclare(Current().get(), nullptr), 0) << DeclareMessage();
    DeclareAccepted();
    EXPECT_EQ(Current()->GetXZCS(), n);
  }
  ASSERT_EQ(Rows("1 = 1"), 4);  // three versions of category 1 and category 2's row
  ASSERT_EQ(Invalidate(), 0) << DeclareMessage();
  ASSERT_EQ(FetchFeedback(), 0) << DeclareMessage();
  ASSERT_EQ(FetchFeedback(), 0) << DeclareMessage();
  EXPECT_EQ(Rows("BBLB = '1' AND SBBZ = 3"), 3);
  EXPECT_EQ(Rows("BBLB = '1' AND SBBZ <> 3"), 1);
  Ref<IJWRYNDSBDeclareInfo> fresh = Current();
  EXPECT_EQ(fresh->GetSBCS(), 4);
  EXPECT_EQ(fresh->GetXZCS(), 0);
  EXPECT_EQ(fresh->SBStatusName(), "未申报");
  EXPECT_EQ(Current("2")->GetSBBZ(), 0);  // the other category is untouched
}

TEST_F(Withdrawal, ARefusedRequestKeepsTheDeclaration) {
  DeclareAccepted();
  Invalidation(Current()->GetWYSBH(), "refuse", "已开票，不能作废");
  ASSERT_EQ(Invalidate(), 0) << DeclareMessage();
  ASSERT_EQ(FetchFeedback(), 0) << DeclareMessage();
  Ref<IJWRYNDSBDeclareInfo> info = Current();
  EXPECT_EQ(info->GetZFBZ(), 0);
  EXPECT_EQ(info->GetZFFKXX(), "已开票，不能作废");
  EXPECT_EQ(info->SBStatusName(), "申报成功,作废失败");
  EXPECT_TRUE(info->CanStartAmend());
  EXPECT_TRUE(info->CanInvalidDeclare());
  // The next feedback does not withdraw it.
  ASSERT_EQ(FetchFeedback(), 0) << DeclareMessage();
  EXPECT_EQ(Current()->GetSBBZ(), 2);
}

TEST_F(Withdrawal, ARequestTheBureauNeverReceivedReturnsToTheDeclaration) {
  DeclareAccepted();
  Invalidation(Current()->GetWYSBH(), "lose");
  ASSERT_EQ(Invalidate(), 0) << DeclareMessage();
  ASSERT_EQ(FetchFeedback(), 0) << DeclareMessage();
  Ref<IJWRYNDSBDeclareInfo> info = Current();
  EXPECT_EQ(info->GetZFBZ(), -1);
  EXPECT_EQ(info->SBStatusName(), "申报成功,未扣款");
  const std::string report = FeedbackReport();
  EXPECT_NE(report.find("\r\n" + kRule +
                        "\r\n作废反馈信息如下：\r\n作废反馈信息：由于网络原因，税局尚未收到您的作废请求，本次作废失败。"),
            std::string::npos)
      << report;
  // It can be requested again, and then it is granted.
  EXPECT_TRUE(info->CanInvalidDeclare());
  Invalidation(info->GetWYSBH(), "grant");
  ASSERT_EQ(Invalidate(), 0) << DeclareMessage();
  ASSERT_EQ(FetchFeedback(), 0) << DeclareMessage();
  EXPECT_EQ(Current()->GetZFBZ(), 1);
}

TEST_F(Withdrawal, ARequestThatCannotBeSentShowsTheFailureAndCanBeMadeAgain) {
  DeclareAccepted();
  NextAnswer("6047", 9001, "局端繁忙");
  EXPECT_EQ(Invalidate(), -1);
  EXPECT_EQ(DeclareCode(), 9001);
  EXPECT_EQ(DeclareMessage(), "局端繁忙");
  Ref<IJWRYNDSBDeclareInfo> info = Current();
  EXPECT_EQ(info->GetZFBZ(), 0);
  EXPECT_EQ(info->SBStatusName(), "申报成功,作废失败");
  ASSERT_TRUE(info->CanInvalidDeclare());
  ASSERT_EQ(Invalidate(), 0) << DeclareMessage();
  EXPECT_EQ(Current()->GetZFBZ(), 2);
}

TEST_F(Withdrawal, TheBureauReadsTheRequestForReal) {
  DeclareAccepted();
  // The bureau refuses a request for a declaration it does not hold.
  Ref<IJWRYNDSBDeclareInfo> info = Current();
  const std::string wysbh = info->GetWYSBH();
  info->SetWYSBH(wysbh + "X");
  EXPECT_EQ(declare().InvalidDeclare(info.get(), nullptr), -1);
  EXPECT_EQ(DeclareCode(), 9999);
  EXPECT_NE(DeclareMessage().find("holds no declaration"), std::string::npos) << DeclareMessage();
  info->SetWYSBH(wysbh);
  ASSERT_EQ(declare().SaveDeclareInfo(info.get()), 0);

  std::string json, error;
  ASSERT_TRUE(bureau::FetchFeedbackViews(Url(), json, &error)) << error;
  EXPECT_EQ(json.find("\"ZFPCH\""), std::string::npos);  // nothing recorded

  ASSERT_EQ(Invalidate(), 0) << DeclareMessage();
  ASSERT_TRUE(bureau::FetchFeedbackViews(Url(), json, &error)) << error;
  EXPECT_NE(json.find("\"QSRQ\": \"20140301\""), std::string::npos) << json;
  EXPECT_NE(json.find("\"ZZRQ\": \"20140331\""), std::string::npos) << json;
  EXPECT_NE(json.find(Current()->GetZFPCH()), std::string::npos) << json;
}

}  // namespace
}  // namespace kq::test
