/*
 * Runs declaration tests against a bureau simulator started in the same fixture. SetUp starts the
 * simulator, points the network service at its address, then settles and generates the month, so a
 * test can send, set the bureau's side and fetch feedback. The helpers that set the bureau's side
 * report a refused control call as a fatal failure with the simulator's error text.
 */
#include "tests/declare/feedback_fixture.h"

#include <fstream>
#include <sstream>

#include "bureau/taxml_reader.h"

namespace kq::test {

void FeedbackTest::SetUp() {
  DeclareTest::SetUp();
  bureau::BureauConfig config;
  config.dbPath = dir_ / "bureau.db";
  config.silentHoldMs = 3000;
  std::string error;
  bureau_ = bureau::Bureau::Start(config, &error);
  ASSERT_TRUE(bureau_) << error;
  PointNetAt(bureau_->Url());
  SettleStandardMonth();
  ASSERT_EQ(declare().GenerateDeclareInfo("201403", nullptr), 0) << DeclareMessage();
}

void FeedbackTest::TearDown() {
  // The declaration side goes down first, while the bureau it talks to is still running.
  DeclareTest::TearDown();
  bureau_.reset();
}

void FeedbackTest::PointNetAt(const std::string& url, long timeoutMs) {
  // Replaces the whole network service, so a test can switch address or timeout midway.
  parts().net = MakeRef<host::NetService>(url, dir_ / "work", timeoutMs);
}

void FeedbackTest::SendMonth(const std::string& bblb) {
  Ref<IJWRYNDSBDeclareInfos> infos = declare().NewDeclareInfos();
  infos->Add(Current(bblb).get());
  ASSERT_EQ(declare().Declare(infos.get(), nullptr), 0) << DeclareMessage();
}

int32_t FeedbackTest::FetchFeedback(const std::vector<std::string>& categories) {
  Ref<IJWRYNDSBDeclareInfos> infos = declare().NewDeclareInfos();
  for (const std::string& bblb : categories) infos->Add(Current(bblb).get());
  // The result is returned, not asserted, so a test can also expect a failed fetch.
  return declare().Feedback(infos.get(), nullptr);
}

std::string FeedbackTest::FeedbackReport() {
  EXPECT_EQ(DeclareCode(), kErrReportFile) << DeclareMessage();
  // With this error code the message is not a text for the user but the path of the report file.
  std::ifstream in(DeclareMessage(), std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();  // UTF-8 without a byte order mark, as written
}

void FeedbackTest::Decide(const std::string& wysbh, int32_t result, const std::string& message) {
  std::string error;
  ASSERT_TRUE(bureau::SetVerdict(Url(), wysbh, result, message, &error)) << error;
}

void FeedbackTest::Invalidation(const std::string& wysbh, const std::string& treatment, const std::string& message) {
  std::string error;
  ASSERT_TRUE(bureau::SetInvalidationRule(Url(), wysbh, treatment, message, &error)) << error;
}

void FeedbackTest::Deduct(const std::string& wysbh, int32_t result, const std::string& due, const std::string& paid,
                          const std::string& message) {
  std::string error;
  // The two zeros only hold the places of due and paid, which are converted from their decimal
  // texts below.
  bureau::Deduction d{wysbh, result, 0, 0, message};
  d.due = bureau::Amount("due", due);
  d.paid = bureau::Amount("paid", paid);
  ASSERT_TRUE(bureau::AddDeduction(Url(), d, &error)) << error;
}

void FeedbackTest::Assign(const std::string& zzlx, const std::string& zzhm, const std::string& nsrsbh) {
  std::string error;
  ASSERT_TRUE(bureau::AddAssignment(Url(), {zzlx, zzhm, nsrsbh}, &error)) << error;
}

void FeedbackTest::Broken(const std::string& kind) {
  std::string error;
  ASSERT_TRUE(bureau::SetBrokenAnswer(Url(), "6022", kind, &error)) << error;
}

void FeedbackTest::NextAnswer(const std::string& code, int32_t result, const std::string& message, bool silent) {
  std::string error;
  ASSERT_TRUE(bureau::SetNextAnswer(Url(), code, {result, message, silent}, &error)) << error;
}

void FeedbackTest::DeclareAccepted(const std::string& bblb) {
  SendMonth(bblb);
  ASSERT_EQ(FetchFeedback({bblb}), 0) << DeclareMessage();
  // Result 0 says only that the fetch went through; SBFKBZ 3, read anew from the store, shows the
  // declaration was accepted. The report is read only if this check fails.
  ASSERT_EQ(Current(bblb)->GetSBFKBZ(), 3) << FeedbackReport();
}

}  // namespace kq::test
