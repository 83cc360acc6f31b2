// Declare against the real network client and the bureau simulator on
// loopback: what the bureau receives and checks, the month check that sends
// nothing, and failed sends that return the declaration to "未申报".
#include <gtest/gtest.h>

#include <memory>
#include <set>

#include "bureau/bureau.h"
#include "bureau/bureau_control.h"
#include "host/host.h"
#include "src/frame/services.h"
#include "host/net_service.h"
#include "kq/base/faulty_files.h"
#include "tests/declare/declare_fixture.h"

namespace kq::test {
namespace {

class Send : public DeclareTest {
 protected:
  void SetUp() override {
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
  void TearDown() override {
    DeclareTest::TearDown();
    bureau_.reset();
  }
  void PointNetAt(const std::string& url, long timeoutMs = 10000) {
    parts().net = MakeRef<host::NetService>(url, dir_ / "work", timeoutMs);
  }
  std::vector<bureau::HeldDeclaration> Held() {
    std::vector<bureau::HeldDeclaration> list;
    std::string error;
    EXPECT_TRUE(bureau::FetchDeclarations(bureau_->Url(), list, nullptr, &error)) << error;
    return list;
  }
  void Answer(int32_t result, const std::string& message, bool silent = false) {
    std::string error;
    ASSERT_TRUE(bureau::SetNextAnswer(bureau_->Url(), "6012", {result, message, silent}, &error)) << error;
  }
  // The given declarations of 201403 ("1", "2") in that order.
  Ref<IJWRYNDSBDeclareInfos> Selected(const std::vector<std::string>& categories) {
    Ref<IJWRYNDSBDeclareInfos> infos = declare().NewDeclareInfos();
    for (const std::string& bblb : categories) infos->Add(Stored("201403", bblb).get());
    return infos;
  }

  // One run of a fault walk: the annual declaration of 201403 sent with
  // the fault armed by arm() and disarmed by disarm() (which answers whether
  // the fault is still pending, i.e. the run needed fewer operations). What
  // the send said must be what is stored and held: done, held by the bureau
  // and declared (a new declaration is made for the next run); failed,
  // neither, and the caller's record as declarable as the stored one.
  template <class Arm, class Disarm>
  bool SendAgreesWithStored(int k, Arm&& arm, Disarm&& disarm) {
    Ref<IJWRYNDSBDeclareInfos> selected = Selected({"1"});
    const std::string serial = selected->GetInfo(0)->GetWYSBH();
    arm();
    const int32_t result = declare().Declare(selected.get(), nullptr);
    const bool pending = disarm();
    EXPECT_FALSE(parts().db->InTransaction()) << k;
    Ref<IJWRYNDSBDeclareInfo> stored = Stored("201403", "1");
    bool held = false;
    for (const bureau::HeldDeclaration& h : Held()) held = held || h.WYSBH == serial;
    EXPECT_EQ(held, result == 0) << k << " " << DeclareMessage();
    if (result == 0) {
      EXPECT_EQ(stored->GetSBBZ(), 2) << k;
      Sql("DELETE FROM JWRYNDSBSBB");
      declare().ClearDeclareInfos();
      EXPECT_EQ(declare().GenerateDeclareInfo("201403", nullptr), 0) << DeclareMessage();
    } else {
      EXPECT_TRUE(stored->CanDeclare()) << k;
      EXPECT_TRUE(selected->GetInfo(0)->CanDeclare()) << k;
    }
    return pending;
  }

  std::unique_ptr<bureau::Bureau> bureau_;
};

TEST_F(Send, TheBureauReceivesTheMonthAndEveryCheckPasses) {
  ASSERT_EQ(declare().Declare(Selected({"1"}).get(), nullptr), 0) << DeclareMessage();
  Ref<IJWRYNDSBDeclareInfo> sent = Stored("201403", "1");
  EXPECT_EQ(sent->GetSBBZ(), 2);
  EXPECT_EQ(sent->GetSBFKBZ(), 5);
  EXPECT_EQ(sent->GetSBFS(), 0);
  EXPECT_EQ(sent->SBStatusName(), "申报处理中");
  EXPECT_GT(sent->GetSBSJ(), 0);
  EXPECT_EQ(parts().caManager->GetCounter(), 1);

  std::vector<bureau::HeldDeclaration> held = Held();
  ASSERT_EQ(held.size(), 1u);
  EXPECT_EQ(held[0].WYSBH, sent->GetWYSBH());
  EXPECT_EQ(held[0].SDYF, "201403");
  EXPECT_EQ(held[0].BBLB, "1");
  EXPECT_EQ(held[0].SBLX, 0);
  EXPECT_EQ(held[0].taxpayers, 2);
  EXPECT_EQ(held[0].rows, 26);
  EXPECT_EQ(held[0].tax, sent->GetSJYNSE().raw);
  for (const bureau::CheckOutcome& check : held[0].checks) EXPECT_TRUE(check.ok) << check.name << ": " << check.message;
  EXPECT_TRUE(held[0].accepted);
  // The cached list was dropped at the end.
  EXPECT_EQ(declare().GetDeclareInfos()->FindBySDYFBBLB("201403", "1")->GetSBBZ(), 2);
}

TEST_F(Send, TheEnvelopePasswordIsASettingAndNeverReachesTheLog) {
  host::HostConfig config = host().config();
  config.logEnabled = true;  // entries, exits and messages too
  declare_.reset();
  manager_.reset();
  host_.reset();
  host_.emplace(config);
  RebindHost();
  RegisterServiceClass(IJWRYNDSBDeclareManager::IID, &kJWRYNDSBDeclareManagerClass);
  RegisterServiceClass(IJWRYNDSBTaxManager::IID, &kJWRYNDSBTaxManagerClass);
  PointNetAt(bureau_->Url());
  ASSERT_TRUE(parts().sysConfig->SetSetting("Password", "p@ss-not-logged"));
  ASSERT_EQ(declare().Declare(Selected({"1"}).get(), nullptr), 0) << DeclareMessage();
  const std::string logged = WorkFile("kq.log");
  EXPECT_NE(logged.find("TJWRYNDSBDeclareManager.Declare"), std::string::npos);
  EXPECT_EQ(logged.find("p@ss-not-logged"), std::string::npos);
  // The envelope carries it; the bureau expects its own and says so.
  EXPECT_NE(WorkFile(Stored("201403", "1")->GetWYSBH() + ".xml").find("<value>p@ss-not-logged</value>"),
            std::string::npos);
  std::vector<bureau::HeldDeclaration> held = Held();
  ASSERT_EQ(held.size(), 1u);
  EXPECT_FALSE(held[0].accepted);
}

TEST_F(Send, AMonthAtTheLimitFailsTheWholeBatchAndSendsNothing) {
  Ref<IJWRYNDSBDeclareInfos> infos = Selected({"1"});
  Ref<IJWRYNDSBDeclareInfo> later = declare().NewDeclareInfo();
  later->SetSDYF("201404");  // the host's limit month
  infos->Add(later.get());
  EXPECT_EQ(declare().Declare(infos.get(), nullptr), -1);
  EXPECT_EQ(DeclareCode(), 2003021);
  const std::string rule(51, '=');
  EXPECT_EQ(DeclareMessage(), "\r\n" + rule + "\r\n[年度清算]生成失败，，详细信息如下：\r\n" + rule +
                                  "\r\n生成申报数据的所得月份：2014年03月\r\n" + rule +
                                  "\r\n所得月份[201404]大于系统当前最大可申报月份[201403]，不能生成申报数据。\r\n");
  EXPECT_TRUE(Held().empty());
  EXPECT_EQ(Stored("201403", "1")->GetSBBZ(), 0);
  EXPECT_TRUE(declare().BusinessFiles().empty());

  Ref<IJWRYNDSBDeclareInfos> none = declare().NewDeclareInfos();
  EXPECT_EQ(declare().Declare(none.get(), nullptr), -1);
  EXPECT_EQ(DeclareCode(), kErrBusiness);
  EXPECT_EQ(DeclareMessage(), "申报失败。请选择待申报的申报表。");
}

TEST_F(Send, AFailedSendReturnsTheDeclarationToUndeclaredAndStopsTheBatch) {
  for (int32_t code : {9001, 8001, 9002, 9999, -1}) {
    SCOPED_TRACE(code);
    Answer(code, "局端繁忙");
    EXPECT_EQ(declare().Declare(Selected({"1", "2"}).get(), nullptr), -1);
    EXPECT_EQ(DeclareCode(), code);
    EXPECT_EQ(DeclareMessage(), "局端繁忙");
    Ref<IJWRYNDSBDeclareInfo> first = Stored("201403", "1");
    EXPECT_EQ(first->GetSBBZ(), 1);
    EXPECT_EQ(first->GetSBFKBZ(), 0);
    EXPECT_EQ(first->SBStatusName(), "未申报");
    EXPECT_EQ(Stored("201403", "2")->GetSBBZ(), 0);  // never attempted
    EXPECT_TRUE(Held().empty());
  }
  // Any other code counts as sent.
  Answer(1234, "noted");
  ASSERT_EQ(declare().Declare(Selected({"1"}).get(), nullptr), 0) << DeclareMessage();
  EXPECT_EQ(Stored("201403", "1")->GetSBBZ(), 2);
}

TEST_F(Send, ABureauThatCannotBeReachedOrDoesNotAnswerLeavesItUndeclared) {
  Answer(0, "", true);  // holds the request without an answer
  PointNetAt(bureau_->Url(), 500);
  EXPECT_EQ(declare().Declare(Selected({"1"}).get(), nullptr), -1);
  EXPECT_EQ(DeclareCode(), 9002);
  EXPECT_EQ(Stored("201403", "1")->GetSBBZ(), 1);

  const std::string url = bureau_->Url();
  bureau_.reset();
  PointNetAt(url);
  EXPECT_EQ(declare().Declare(Selected({"1"}).get(), nullptr), -1);
  EXPECT_EQ(DeclareCode(), 8001);
  EXPECT_EQ(Stored("201403", "1")->SBStatusName(), "未申报");
}

TEST_F(Send, AnUnsentMonthWithoutRowsIsReturnedAndNothingReachesTheBureau) {
  EXPECT_EQ(declare().Declare(Selected({"2"}).get(), nullptr), -1);
  EXPECT_EQ(DeclareMessage(), "未查询到申报数据！");
  EXPECT_EQ(Stored("201403", "2")->GetSBBZ(), 1);
  EXPECT_TRUE(Held().empty());
}

TEST_F(Send, ADeclarationLockedByAnotherProcessIsLeftToIt) {
  Ref<IJWRYNDSBDeclareInfos> selected = Selected({"1"});
  // Another process locked it after this one loaded it.
  Sql("UPDATE JWRYNDSBSBB SET SBBZ = 2, SBFKBZ = 5 WHERE BBLB = '1'");
  EXPECT_EQ(declare().Declare(selected.get(), nullptr), -1);
  EXPECT_EQ(DeclareCode(), kErrBusiness);
  EXPECT_NE(DeclareMessage().find("已被锁定"), std::string::npos) << DeclareMessage();
  EXPECT_TRUE(Held().empty());
  // Its lock is not undone, and the record shows what it showed before.
  EXPECT_EQ(Stored("201403", "1")->GetSBBZ(), 2);
  EXPECT_EQ(Stored("201403", "1")->GetSBFKBZ(), 5);
  EXPECT_EQ(selected->GetInfo(0)->GetSBBZ(), 0);
}

TEST_F(Send, WhatIsSentIsTheSettlementsAsTheyAreAtTheSend) {
  // An edit after generation: the record's totals follow it.
  Sql("UPDATE JWRYNDSBMXB SET SRE = SRE + 1000, YBTSE = YBTSE + 100 WHERE rowid = (SELECT MIN(rowid) FROM "
      "JWRYNDSBMXB WHERE BBLB = '1')");
  const Currency before = Stored("201403", "1")->GetSJYNSE();
  ASSERT_EQ(declare().Declare(Selected({"1"}).get(), nullptr), 0) << DeclareMessage();
  Ref<IJWRYNDSBDeclareInfo> sent = Stored("201403", "1");
  EXPECT_EQ(sent->GetSJYNSE() - before, Currency::FromInt(100));
  EXPECT_EQ(sent->GetZFSRE().raw,
            Count("SELECT CAST(ROUND(SUM(SRE) * 10000) AS INTEGER) FROM JWRYNDSBMXB WHERE BBLB = '1'"));
  std::vector<bureau::HeldDeclaration> held = Held();
  ASSERT_EQ(held.size(), 1u);
  EXPECT_EQ(held[0].tax, sent->GetSJYNSE().raw);
  for (const bureau::CheckOutcome& check : held[0].checks) EXPECT_TRUE(check.ok) << check.name << ": " << check.message;
}

// Every statement of a send failing in turn; a failed lock says so.
TEST_F(Send, AFailingStatementAnywhereLeavesStoredAndSaidAgreeing) {
  bool lockFailureSeen = false, everyStatementFailed = false;
  for (int k = 1; k <= 200 && !everyStatementFailed; ++k) {
    everyStatementFailed = SendAgreesWithStored(
        k, [&] { parts().db->FailStatementAt(k); },
        [&] {
          const bool pending = parts().db->FailurePending();
          parts().db->FailStatementAt(0);
          return pending;
        });
    lockFailureSeen = lockFailureSeen || DeclareMessage() == TJWRYNDSBDeclareManager::kMsgLockFailed;
  }
  EXPECT_TRUE(everyStatementFailed);
  EXPECT_TRUE(lockFailureSeen);
}

// Every file operation of a send failing in turn; each send's files are in
// a folder of its own.
TEST_F(Send, AFailingFileOperationAnywhereLeavesStoredAndSaidAgreeing) {
  std::set<std::string> folders;
  bool everyOperationFailed = false;
  for (int k = 1; k <= 200 && !everyOperationFailed; ++k) {
    std::unique_ptr<FaultyFiles> faulty;
    everyOperationFailed = SendAgreesWithStored(
        k,
        [&] {
          faulty = std::make_unique<FaultyFiles>();
          faulty->FailAt(k);
        },
        [&] {
          const bool pending = !faulty->Fired();
          faulty.reset();
          return pending;
        });
    if (!declare().SendFolder().empty()) folders.insert(declare().SendFolder());
  }
  EXPECT_TRUE(everyOperationFailed);
  EXPECT_GT(folders.size(), 2u);
  for (const std::string& folder : folders) EXPECT_EQ(folder.rfind(dir_ / "work/sends/", 0), 0u) << folder;
}

// The taxpayer register is read while the files are made (file 1's and
// file 3's rows with their taxpayers, file 2's list): a read that fails
// while file 3 is made fails the send, and nothing is said sent.
TEST_F(Send, ARegisterReadThatFailsWhileTheSettlementDetailsAreMadeFailsTheSend) {
  bool seen = false;
  for (int k = 1; k <= 200 && !seen; ++k) {
    Ref<IJWRYNDSBDeclareInfos> selected = Selected({"1"});
    parts().db->FailStatementAt(k);
    const int32_t result = declare().Declare(selected.get(), nullptr);
    const bool pending = parts().db->FailurePending();
    parts().db->FailStatementAt(0);
    if (pending) break;  // the send needed fewer statements
    if (result == 0) {
      ADD_FAILURE() << k << ": a failed statement was said sent";
      break;
    }
    const std::vector<std::string>& files = declare().BusinessFiles();
    if (files.size() != 2 || files[1].find("TaxMLBd_WJRYCJXX_v1.0.xml") == std::string::npos) continue;
    seen = true;
    EXPECT_EQ(result, -1);
    EXPECT_EQ(DeclareCode(), kErrDatabase);
    EXPECT_EQ(DeclareMessage(), kMsgDatabase);
    EXPECT_TRUE(Held().empty());
    EXPECT_TRUE(Stored("201403", "1")->CanDeclare());
    EXPECT_TRUE(selected->GetInfo(0)->CanDeclare());
  }
  EXPECT_TRUE(seen);
}

// A settlement whose taxpayer is no longer in the register has no rows in
// files 1 and 3 (their rows are read with the taxpayer): the declaration is
// not sent without it.
TEST_F(Send, ASettlementWhoseTaxpayerLeftTheRegisterIsNotSentWithoutIt) {
  Sql("DELETE FROM NSRJCXXZB WHERE NSRID = 'N002'");
  Ref<IJWRYNDSBDeclareInfos> selected = Selected({"1"});
  EXPECT_EQ(declare().Declare(selected.get(), nullptr), -1);
  EXPECT_EQ(DeclareCode(), kErrBusiness);
  EXPECT_EQ(DeclareMessage(), TJWRYNDSBDeclareManager::kMsgAnomaly);
  EXPECT_TRUE(Held().empty());
  EXPECT_EQ(Stored("201403", "1")->GetSBBZ(), 1);
  EXPECT_TRUE(selected->GetInfo(0)->CanDeclare());
}

}  // namespace
}  // namespace kq::test
