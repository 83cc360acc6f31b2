// Amendment: the backup set, the amendment row, the settlements editable
// again; revoking restores every column of every row and deletes only the
// amendment; both complete or leave nothing, whichever statement fails.
#include <gtest/gtest.h>

#include <functional>

#include "tests/declare/declare_fixture.h"
#include "tests/declare/table_dump.h"

namespace kq::test {
namespace {

class Amend : public DeclareTest {
 protected:
  void SetUp() override {
    DeclareTest::SetUp();
    SettleStandardMonth();
    ASSERT_EQ(declare().GenerateDeclareInfo("201403", nullptr), 0) << DeclareMessage();
    MarkAccepted(Stored("201403", "1"));
  }
  // What an accepted feedback leaves: declared, "申报成功".
  void MarkAccepted(Ref<IJWRYNDSBDeclareInfo> info) {
    info->SetSBBZ(2);
    info->SetSBFKBZ(3);
    ASSERT_EQ(declare().SaveDeclareInfo(info.get()), 0) << DeclareMessage();
  }
  TableContents Settlements() {
    TableContents all = DumpTables(*parts().db);
    return {{"JWRYNDSBHZB", all["JWRYNDSBHZB"]}, {"JWRYNDSBMXB", all["JWRYNDSBMXB"]}};
  }
  int64_t BackupRows(int xzcs) {
    return Count("SELECT COUNT(*) FROM JWRYNDSBHZBBG WHERE XZCS = " + std::to_string(xzcs)) +
           Count("SELECT COUNT(*) FROM JWRYNDSBMXBBG WHERE XZCS = " + std::to_string(xzcs));
  }
  // Walks operation over the record read anew before each run: a run that
  // failed left everything as before, the one that ran through did its work.
  void WalkLeavesNothing(const std::function<int32_t(IJWRYNDSBDeclareInfo*)>& operation,
                         const std::function<void()>& done) {
    const TableContents before = DumpTables(*parts().db);
    Ref<IJWRYNDSBDeclareInfo> info;
    WalkEveryStatement(
        *parts().db, 200, [&] { info = Stored("201403", "1"); }, [&] { return operation(info.get()); },
        [&](int k, int32_t result, bool fired) {
          SCOPED_TRACE("statement " + std::to_string(k));
          EXPECT_FALSE(parts().db->InTransaction());
          if (fired) {
            EXPECT_EQ(result, -1);
            EXPECT_NE(DeclareMessage(), "");
            EXPECT_EQ(DumpTables(*parts().db), before);
          } else {
            EXPECT_EQ(result, 0) << DeclareMessage();
            done();
          }
        });
  }
  bool Declared(const std::string& nsrid) {
    NewManager();
    Ref<IJWRYNDSBTaxSummaryItems> all = LoadDefault();
    Ref<IJWRYNDSBTaxSummaryItems> own = all->SelectByNSRID(nsrid);
    if (own->GetCount() == 0) {
      ADD_FAILURE() << "no summary of " << nsrid;
      return false;
    }
    return own->GetSummary(0)->GetIsDeclared();
  }
};

TEST_F(Amend, StartingBacksUpTheMonthAndOpensAnAmendmentRow) {
  Ref<IJWRYNDSBDeclareInfo> declared = Stored("201403", "1");
  EXPECT_TRUE(Declared("N001"));
  const int64_t summaries = Count("SELECT COUNT(*) FROM JWRYNDSBHZB WHERE BBLB = '1'");
  const int64_t details = Count("SELECT COUNT(*) FROM JWRYNDSBMXB WHERE BBLB = '1'");
  ASSERT_EQ(declare().StartAmendDeclare(declared.get(), nullptr), 0) << DeclareMessage();

  EXPECT_EQ(Count("SELECT COUNT(*) FROM JWRYNDSBHZBBG WHERE XZCS = 1 AND SDYF = '201403' AND BBLB = '1'"), summaries);
  EXPECT_EQ(Count("SELECT COUNT(*) FROM JWRYNDSBMXBBG WHERE XZCS = 1 AND SDYF = '201403' AND BBLB = '1'"), details);
  // Every column came along.
  EXPECT_EQ(Count("SELECT COUNT(*) FROM (SELECT KJYWRID, WYID, BBLB, SDYF, QSRQ, ZZRQ, NSRID, SFGG, ZHNS FROM "
                  "JWRYNDSBHZB EXCEPT SELECT KJYWRID, WYID, BBLB, SDYF, QSRQ, ZZRQ, NSRID, SFGG, ZHNS FROM "
                  "JWRYNDSBHZBBG)"),
            0);

  Ref<IJWRYNDSBDeclareInfo> amendment = Stored("201403", "1");
  EXPECT_NE(amendment->GetWYSBH(), declared->GetWYSBH());
  EXPECT_EQ(amendment->GetSBLX(), 1);
  EXPECT_EQ(amendment->GetSBBZ(), 1);
  EXPECT_EQ(amendment->GetSBFKBZ(), 0);
  EXPECT_EQ(amendment->GetZFBZ(), -2);
  EXPECT_EQ(amendment->GetSBCS(), declared->GetSBCS() + 1);
  EXPECT_EQ(amendment->GetXZCS(), 1);
  EXPECT_EQ(amendment->GetSJYNSE(), declared->GetSJYNSE());
  EXPECT_EQ(amendment->SBStatusName(), "未申报");
  EXPECT_TRUE(amendment->CanRevokedAmend());
  // The declared row is left as it was.
  EXPECT_EQ(Count("SELECT COUNT(*) FROM JWRYNDSBSBB WHERE SBLX = 0 AND BBLB = '1' AND SBBZ = 2 AND SBFKBZ = 3"), 1);
  // The month's settlements can be edited again.
  EXPECT_FALSE(Declared("N001"));
}

TEST_F(Amend, RevokingRestoresEveryColumnAndDeletesOnlyThatSet) {
  const TableContents before = Settlements();
  ASSERT_EQ(declare().StartAmendDeclare(Stored("201403", "1").get(), nullptr), 0) << DeclareMessage();
  // The clerk edits the month: a changed amount, a deleted row.
  Sql("UPDATE JWRYNDSBMXB SET SRE = SRE + 1234.5678, YNSE = 0 WHERE BBLB = '1'");
  Sql("DELETE FROM JWRYNDSBMXB WHERE rowid = (SELECT MIN(rowid) FROM JWRYNDSBMXB WHERE BBLB = '1')");
  // A backup set of another number stays.
  Sql("INSERT INTO JWRYNDSBHZBBG SELECT *, 7 FROM JWRYNDSBHZB WHERE BBLB = '1'");
  ASSERT_NE(Settlements(), before);

  Ref<IJWRYNDSBDeclareInfo> amendment = Stored("201403", "1");
  ASSERT_EQ(declare().RevokedAmendDeclare(amendment.get(), nullptr), 0) << DeclareMessage();
  EXPECT_EQ(Settlements(), before);
  EXPECT_EQ(BackupRows(1), 0);
  EXPECT_GT(BackupRows(7), 0);
  Ref<IJWRYNDSBDeclareInfo> current = Stored("201403", "1");
  EXPECT_EQ(current->GetSBLX(), 0);
  EXPECT_EQ(current->SBStatusName(), "申报成功,未扣款");
  EXPECT_EQ(Count("SELECT COUNT(*) FROM JWRYNDSBSBB WHERE SBLX = 1"), 0);
  EXPECT_TRUE(Declared("N001"));  // locked again
}

TEST_F(Amend, ASecondAmendmentBacksUpAsSetTwo) {
  ASSERT_EQ(declare().StartAmendDeclare(Stored("201403", "1").get(), nullptr), 0) << DeclareMessage();
  MarkAccepted(Stored("201403", "1"));
  ASSERT_EQ(declare().StartAmendDeclare(Stored("201403", "1").get(), nullptr), 0) << DeclareMessage();
  Ref<IJWRYNDSBDeclareInfo> second = Stored("201403", "1");
  EXPECT_EQ(second->GetXZCS(), 2);
  EXPECT_EQ(second->GetSBCS(), 3);
  EXPECT_GT(BackupRows(1), 0);
  EXPECT_EQ(BackupRows(2), BackupRows(1));
  // Revoking the second restores set 2 and leaves set 1.
  ASSERT_EQ(declare().RevokedAmendDeclare(second.get(), nullptr), 0) << DeclareMessage();
  EXPECT_EQ(BackupRows(2), 0);
  EXPECT_GT(BackupRows(1), 0);
  EXPECT_EQ(Stored("201403", "1")->GetXZCS(), 1);
}

TEST_F(Amend, AMissingRecordFailsWithoutAMessage) {
  EXPECT_EQ(declare().StartAmendDeclare(nullptr, nullptr), -1);
  EXPECT_EQ(declare().RevokedAmendDeclare(nullptr, nullptr), -1);
  EXPECT_EQ(DeclareMessage(), "");
}

// Whichever statement fails (transaction control included), nothing is
// left behind and the operation says so; the run after succeeds.
TEST_F(Amend, StartingCompletesOrLeavesNothing) {
  WalkLeavesNothing([&](IJWRYNDSBDeclareInfo* info) { return declare().StartAmendDeclare(info, nullptr); },
                    [&] { EXPECT_EQ(Stored("201403", "1")->GetXZCS(), 1); });
}

TEST_F(Amend, RevokingCompletesOrLeavesNothing) {
  ASSERT_EQ(declare().StartAmendDeclare(Stored("201403", "1").get(), nullptr), 0) << DeclareMessage();
  Sql("UPDATE JWRYNDSBMXB SET SRE = SRE + 1 WHERE BBLB = '1'");
  WalkLeavesNothing([&](IJWRYNDSBDeclareInfo* info) { return declare().RevokedAmendDeclare(info, nullptr); },
                    [&] { EXPECT_EQ(Stored("201403", "1")->GetSBLX(), 0); });
}

}  // namespace
}  // namespace kq::test
