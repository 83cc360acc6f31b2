// The declaration fixture with the bureau simulator on loopback: the month
// 201403 declared and sent, feedback fetched through the real network
// client, and the bureau's side set through its control interface.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "bureau/bureau.h"
#include "bureau/bureau_control.h"
#include "bureau/feedback_control.h"
#include "host/net_service.h"
#include "tests/declare/declare_fixture.h"

namespace kq::test {

class FeedbackTest : public DeclareTest {
 protected:
  void SetUp() override;
  void TearDown() override;

  void PointNetAt(const std::string& url, long timeoutMs = 10000);
  std::string Url() const { return bureau_->Url(); }

  // Sends the current declaration of 201403 in category bblb (must succeed).
  void SendMonth(const std::string& bblb = "1");
  // Fetches the feedback of the current declarations of the categories;
  // answers Feedback's result.
  int32_t FetchFeedback(const std::vector<std::string>& categories = {"1"});
  // The report file's text (UTF-8) that LastError names.
  std::string FeedbackReport();
  // The current declaration of 201403.
  Ref<IJWRYNDSBDeclareInfo> Current(const std::string& bblb = "1") { return Stored("201403", bblb); }

  // The bureau's side.
  void Decide(const std::string& wysbh, int32_t result, const std::string& message = "");
  void Invalidation(const std::string& wysbh, const std::string& treatment, const std::string& message = "");
  void Deduct(const std::string& wysbh, int32_t result, const std::string& due, const std::string& paid,
              const std::string& message);
  void Assign(const std::string& zzlx, const std::string& zzhm, const std::string& nsrsbh);
  void Broken(const std::string& kind);
  void NextAnswer(const std::string& code, int32_t result, const std::string& message, bool silent = false);

  // A declared and accepted month: sent and its feedback applied.
  void DeclareAccepted(const std::string& bblb = "1");

  std::unique_ptr<bureau::Bureau> bureau_;
};

}  // namespace kq::test
