// Nothing half applied: the feedback of a package with every member kind,
// the withdrawal of result 6 and the invalidation request, each with its
// k-th statement failing (transaction control included) for every k. A run
// that failed left every table as before and says so; the run after the
// walk succeeds.
#include <gtest/gtest.h>

#include "tests/declare/feedback_fixture.h"
#include "tests/declare/table_dump.h"

namespace kq::test {
namespace {

class FeedbackFaults : public FeedbackTest {
 protected:
  // The current declaration selected for feedback (read before the run).
  void Select() {
    selected_ = declare().NewDeclareInfos();
    selected_->Add(Current().get());
  }
  int32_t Fetch() { return declare().Feedback(selected_.get(), nullptr); }
  Ref<IJWRYNDSBDeclareInfos> selected_;

  // Walks operation; prepare sets the bureau's side anew before each run.
  void Walk(const std::function<void()>& prepare, const std::function<int32_t()>& operation,
            const std::function<void()>& afterwards) {
    const TableContents before = DumpTables(*parts().db);
    int failures = 0;
    WalkEveryStatement(*parts().db, 400, prepare, operation, [&](int k, int32_t result, bool fired) {
      SCOPED_TRACE("statement " + std::to_string(k));
      EXPECT_FALSE(parts().db->InTransaction());
      if (!fired) {
        EXPECT_EQ(result, 0) << DeclareMessage();
        afterwards();
        return;
      }
      ++failures;
      EXPECT_EQ(result, -1) << DeclareMessage();
      EXPECT_NE(DeclareMessage(), "");
      EXPECT_EQ(DumpTables(*parts().db), before);
    });
    EXPECT_GT(failures, 0);
  }
};

TEST_F(FeedbackFaults, APackageOfEveryMemberKindIsAppliedWholeOrNotAtAll) {
  DeclareAccepted();
  const std::string wysbh = Current()->GetWYSBH();
  ASSERT_EQ(declare().InvalidDeclare(Current().get(), nullptr), 0) << DeclareMessage();
  Deduct(wysbh, 1, "10.00", "10.00", "扣款成功");
  Walk([&] {
         Assign("208", "P001", "FOREIGN0001");
         Select();
       },
       [&] {
         const int32_t result = Fetch();
         // A failed package says so in the report it names.
         if (result != 0 && DeclareCode() == kErrReportFile) {
           const std::string report = FeedbackReport();
           EXPECT_GT(report.size(), std::string("“获取反馈”操作完成。\r\n").size() + 2) << report;
         }
         return result;
       },
       [&] {
         Ref<IJWRYNDSBDeclareInfo> info = Current();
         EXPECT_EQ(info->GetZFBZ(), 1);
         EXPECT_EQ(info->GetKKFKBZ(), 1);
         EXPECT_EQ(Count("SELECT COUNT(*) FROM NSRJCXXZB WHERE NSRSBH = 'FOREIGN0001'"), 1);
       });
}

TEST_F(FeedbackFaults, AWithdrawalRetiresEveryVersionOrNothing) {
  DeclareAccepted();
  ASSERT_EQ(declare().StartAmendDeclare(Current().get(), nullptr), 0) << DeclareMessage();
  DeclareAccepted();
  ASSERT_EQ(declare().InvalidDeclare(Current().get(), nullptr), 0) << DeclareMessage();
  ASSERT_EQ(FetchFeedback(), 0) << DeclareMessage();
  ASSERT_EQ(Current()->GetZFBZ(), 1);
  Walk([&] { Select(); }, [&] { return Fetch(); },
       [&] {
         EXPECT_EQ(Count("SELECT COUNT(*) FROM JWRYNDSBSBB WHERE BBLB = '1' AND SBBZ = 3"), 2);
         EXPECT_EQ(Current()->SBStatusName(), "未申报");
       });
}

TEST_F(FeedbackFaults, AnInvalidationRequestIsRecordedOrNot) {
  DeclareAccepted();
  Ref<IJWRYNDSBDeclareInfo> info;
  Walk([&] { info = Current(); }, [&] { return declare().InvalidDeclare(info.get(), nullptr); },
       [&] { EXPECT_EQ(Current()->GetZFBZ(), 2); });
}

}  // namespace
}  // namespace kq::test
