// The declaration register: new records and serials, generation of a
// month's declarations, saving, loading with its filters, deleting.
#include <gtest/gtest.h>

#include <regex>
#include <set>

#include "host/ui_service.h"
#include "kq/errors.h"
#include "tests/declare/declare_fixture.h"

namespace kq::test {
namespace {

// These tests drive the declaration manager and then compare three views of its work: the rows of
// JWRYNDSBSBB read by SQL, the records it loads, and its cached list. SQL run by a test goes past
// the manager, so a cached list loaded earlier stays as it was until ClearDeclareInfos drops it.
// Failures come from FailStatementAt, which makes the statement of that number fail, or from
// dropped tables. After a failure a test checks the return value, the code and message left
// behind, and that no transaction is still open.
class Register : public DeclareTest {
 protected:
  // A row of JWRYNDSBSBB by SQL (what earlier runs or feedback left).
  void InsertRow(const std::string& sdyf, int sblx, int sbcs, int xzcs, int sbbz, double sjynse, double ybtse = 0);
};

// The statement is put together from plain text, so sdyf must not hold a quote. Category "1" is
// fixed, and KJYWRID 1 is the value the manager filters its loads by. The serial is made from
// month and version alone: month 201303 with sbcs 2 gives W201303_2, and two types of one version
// share a serial.
void Register::InsertRow(const std::string& sdyf, int sblx, int sbcs, int xzcs, int sbbz, double sjynse,
                         double ybtse) {
  Sql("INSERT INTO JWRYNDSBSBB (KJYWRID, SDYF, BBLB, SBLX, SBCS, XZCS, SBBZ, SJYNSE, YBTSE, WYSBH, SBSJ, SBFKSJ, "
        "ZFSJ) VALUES (1, '" + sdyf + "', '1', " + std::to_string(sblx) + ", " + std::to_string(sbcs) + ", " +
        std::to_string(xzcs) + ", " + std::to_string(sbbz) + ", " + std::to_string(sjynse) + ", " +
        std::to_string(ybtse) + ", 'W" + sdyf + "_" + std::to_string(sbcs) +
        "', '1899-12-30 00:00:00', '1899-12-30 00:00:00', '1899-12-30 00:00:00')");
}

TEST_F(Register, ANewRecordHasTheStartingValuesAndAFreshSerial) {
  Ref<IJWRYNDSBDeclareInfo> a = declare().NewDeclareInfo();
  ASSERT_TRUE(a) << DeclareMessage();
  EXPECT_EQ(a->GetKJYWRID(), 1);
  EXPECT_EQ(a->GetSDYF(), "201403");
  EXPECT_EQ(a->GetKJYF(), "201403");
  EXPECT_EQ(a->GetBBLB(), "1");
  EXPECT_EQ(a->GetSBLX(), 0);
  EXPECT_EQ(a->GetSBCS(), 1);
  EXPECT_EQ(a->GetZFBZ(), -2);
  EXPECT_EQ(a->GetSBBZ(), 0);
  // The middle part is 17 digits beginning with 20. After it come SBLX as it is and SBCS padded to
  // two digits, so a new record with 0 and 1 ends in _0_01.
  EXPECT_TRUE(std::regex_match(a->GetWYSBH(), std::regex("SB0604_911101087000000001_20\\d{15}_0_01")))
      << a->GetWYSBH();

  // Serials made back to back differ; the other category and an amendment
  // show in the serial.
  auto serial = [&] {
    // The serial is built from the values the record holds at the call, so the setters below
    // change what the next call returns. The check is an EXPECT because an ASSERT returns void and
    // would not compile in a lambda that returns a string.
    std::string made;
    EXPECT_TRUE(declare().NewWYSBH(a.get(), &made).ok());
    return made;
  };
  std::set<std::string> serials;
  // A set drops duplicates, so five entries afterwards prove five different serials.
  for (int i = 0; i < 5; ++i) serials.insert(serial());
  EXPECT_EQ(serials.size(), 5u);
  a->SetBBLB("2");
  a->SetSBLX(1);
  a->SetSBCS(12);
  EXPECT_TRUE(std::regex_match(serial(), std::regex("SB0605_\\d+_\\d{17}_1_12")));
}

TEST_F(Register, GenerationTotalsTheMonthsRowsPerCategory) {
  SettleStandardMonth();
  // Settling may already have left notifications. Clearing them here ties the ones checked below
  // to the generation.
  parts().ui->ClearNotifications();
  ASSERT_EQ(declare().GenerateDeclareInfo("201403", nullptr), 0) << DeclareMessage();

  Ref<IJWRYNDSBDeclareInfo> annual = Stored("201403", "1");
  ASSERT_TRUE(annual);
  EXPECT_EQ(annual->GetNSRC(), 2);
  EXPECT_EQ(annual->GetNSRS(), 2);
  // The expected totals are summed from the detail rows of the month's summaries, not written down
  // as numbers. Two decimals match the text form of the record's properties. The sum does not
  // filter by category, which works because only category "1" has rows this month.
  host::DBResult sums = Rows(
      "SELECT printf('%.2f', SUM(SRE)), printf('%.2f', SUM(YBTSE)) FROM JWRYNDSBMXB WHERE HZID IN (SELECT WYID "
      "FROM JWRYNDSBHZB WHERE SDYF = '201403')");
  EXPECT_EQ(annual->GetPropTextByName("ZFSRE"), sums.rows[0][0].text);
  EXPECT_EQ(annual->GetPropTextByName("SJYNSE"), sums.rows[0][1].text);
  // A first declaration amends nothing, so the whole tax is owed.
  EXPECT_EQ(annual->GetYBTSE(), annual->GetSJYNSE());
  EXPECT_EQ(annual->SBStatusName(), "未申报");

  // The other category has no rows this month: a record with zero totals.
  Ref<IJWRYNDSBDeclareInfo> other = Stored("201403", "2");
  ASSERT_TRUE(other);
  EXPECT_EQ(other->GetNSRC(), 0);
  EXPECT_EQ(other->GetSJYNSE(), Currency{});
  EXPECT_EQ(other->GetWYSBH().substr(0, 6), "SB0605");
  EXPECT_EQ(Count("SELECT COUNT(*) FROM JWRYNDSBSBB"), 2);
  ASSERT_FALSE(parts().ui->notifications().empty());
  EXPECT_EQ(parts().ui->notifications().back().table, "JWRYNDSBSBB");
  EXPECT_EQ(parts().ui->notifications().back().month, "201403");

  // Generating again updates the same rows; a declared record stays as it
  // is while the other category is still generated.
  Sql("UPDATE JWRYNDSBSBB SET SBBZ = 2, NSRC = 99 WHERE BBLB = '1'");
  // 99 is a marker no generation would produce from this data: it must survive on the record with
  // SBBZ 2 and be replaced by 0 on the other.
  Sql("UPDATE JWRYNDSBSBB SET NSRC = 99 WHERE BBLB = '2'");
  // The two updates went past the manager, so a cached list could still show the old SBBZ. It is
  // dropped before the state of the records matters again.
  declare().ClearDeclareInfos();
  ASSERT_EQ(declare().GenerateDeclareInfo("201403", nullptr), 0) << DeclareMessage();
  EXPECT_EQ(Count("SELECT COUNT(*) FROM JWRYNDSBSBB"), 2);
  EXPECT_EQ(Count("SELECT NSRC FROM JWRYNDSBSBB WHERE BBLB = '1'"), 99);
  EXPECT_EQ(Count("SELECT NSRC FROM JWRYNDSBSBB WHERE BBLB = '2'"), 0);
}

TEST_F(Register, SavingStoresTheCurrentWithholdingMonthAndNeverASecondRow) {
  Ref<IJWRYNDSBDeclareInfo> info = declare().NewDeclareInfo();
  // A long text with quotes and a semicolon must come back unchanged, as a value and not as part
  // of the statement.
  info->SetSBFKXX(std::string(5000, 'x') + "'; DROP TABLE JWRYNDSBSBB; --");
  info->SetMD5BM("d1g'est");
  ASSERT_EQ(declare().SaveDeclareInfo(info.get()), 0) << DeclareMessage();
  // The second save finds the row of the first and updates it, so the count stays at one.
  ASSERT_EQ(declare().SaveDeclareInfo(info.get()), 0) << DeclareMessage();
  EXPECT_EQ(Count("SELECT COUNT(*) FROM JWRYNDSBSBB"), 1);
  EXPECT_EQ(Rows("SELECT SBFKXX FROM JWRYNDSBSBB").rows[0][0].text, info->GetSBFKXX());
  EXPECT_EQ(Rows("SELECT MD5BM FROM JWRYNDSBSBB").rows[0][0].text, "d1g'est");
  // A time not yet set is stored as day zero of the OLE automation date, not as NULL.
  EXPECT_EQ(Rows("SELECT SBSJ FROM JWRYNDSBSBB").rows[0][0].text, "1899-12-30 00:00:00");

  // A later run of the host saves the old record under its own month.
  RestartAt("201405");
  Ref<IJWRYNDSBDeclareInfo> again = Stored("201403", "1");
  ASSERT_TRUE(again);
  EXPECT_EQ(again->GetKJYF(), "201403");
  ASSERT_EQ(declare().SaveDeclareInfo(again.get()), 0) << DeclareMessage();
  // Loading left the stored month 201403 alone; the save puts the host's current month into both
  // the row and the caller's record.
  EXPECT_EQ(Rows("SELECT KJYF FROM JWRYNDSBSBB").rows[0][0].text, "201405");
  EXPECT_EQ(again->GetKJYF(), "201405");
}

TEST_F(Register, AFailedSaveStoresNothingAndLeavesTheCachedListAlone) {
  Ref<IJWRYNDSBDeclareInfo> info = declare().NewDeclareInfo();
  // The list is loaded before the failure is armed. Its own query then does not use up the count,
  // and the later check can tell whether the failed save added anything.
  ASSERT_EQ(declare().GetDeclareInfos()->GetCount(), 0);
  parts().db->FailStatementAt(2);  // the insert, after the existence query
  EXPECT_EQ(declare().SaveDeclareInfo(info.get()), -1);
  EXPECT_EQ(DeclareCode(), 2000022);
  EXPECT_EQ(DeclareMessage(), "保存申报反馈信息出错！");
  EXPECT_EQ(Count("SELECT COUNT(*) FROM JWRYNDSBSBB"), 0);
  EXPECT_EQ(declare().GetDeclareInfos()->GetCount(), 0);
  EXPECT_FALSE(parts().db->InTransaction());

  // Inside the caller's transaction the save neither commits nor rolls back.
  ASSERT_TRUE(parts().db->BeginTrans());
  ASSERT_EQ(declare().SaveDeclareInfo(info.get()), 0);
  EXPECT_TRUE(parts().db->InTransaction());
  // The row disappears with the caller's rollback, which it could not do had the save committed by
  // itself.
  ASSERT_TRUE(parts().db->Rollback());
  EXPECT_EQ(Count("SELECT COUNT(*) FROM JWRYNDSBSBB"), 0);

  // The first statement is the existence query, which has its own code and message, apart from
  // those of the insert.
  parts().db->FailStatementAt(1);
  EXPECT_EQ(declare().SaveDeclareInfo(info.get()), -1);
  EXPECT_EQ(DeclareCode(), 2000021);
  EXPECT_EQ(DeclareMessage(), "查询申报反馈信息出错！");
}

TEST_F(Register, LoadingKeepsTheLatestNonInvalidatedVersionNewestMonthFirst) {
  // Month 201303 gets three versions. Version 3 is invalidated, so version 2 is the latest that
  // counts.
  InsertRow("201303", 0, 1, 0, 2, 100);
  InsertRow("201303", 1, 2, 1, 1, 130, 999);  // amendment 1 of it
  InsertRow("201303", 0, 3, 0, 3, 50);        // invalidated
  InsertRow("201403", 0, 1, 0, 0, 10);
  Sql("INSERT INTO JWRYNDSBSBB (KJYWRID, SDYF, BBLB, SBLX, SBCS, SBBZ, WYSBH, SBSJ, SBFKSJ, ZFSJ) VALUES (1, "
      "'201403', '2', 0, 1, 0, 'O', '1899-12-30 00:00:00', '1899-12-30 00:00:00', '1899-12-30 00:00:00')");
  InsertRow("201412", 1, 1, 4, 1, 70, 5);  // an amendment without its previous version

  Ref<IJWRYNDSBDeclareInfos> infos;
  // An empty string or -1 leaves a filter off. With latest-only set, six rows come down to four:
  // one each for 201412 and 201303, and both categories of 201403.
  ASSERT_EQ(declare().LoadObjects(infos, true, "", "", -1, -1, -1, ""), 0) << DeclareMessage();
  ASSERT_EQ(infos->GetCount(), 4);
  EXPECT_EQ(infos->GetInfo(0)->GetSDYF(), "201412");
  EXPECT_EQ(infos->GetInfo(1)->GetBBLB(), "1");
  EXPECT_EQ(infos->GetInfo(2)->GetBBLB(), "2");
  Ref<IJWRYNDSBDeclareInfo> amendment = infos->GetInfo(3);
  EXPECT_EQ(amendment->GetSBCS(), 2);
  // The amendment owes the difference to the version it amends.
  EXPECT_EQ(amendment->GetPropTextByName("YBTSE"), "30.00");
  // Without the previous version the stored value stands.
  EXPECT_EQ(infos->GetInfo(0)->GetPropTextByName("YBTSE"), "5.00");

  // Asking for version 3 by its number returns it although it is invalidated; loads without a
  // version number leave such rows out.
  ASSERT_EQ(declare().LoadObjects(infos, false, "201303", "1", 3, -1, -1, ""), 0);
  ASSERT_EQ(infos->GetCount(), 1);
  EXPECT_EQ(infos->GetInfo(0)->GetSBCS(), 3);
  ASSERT_EQ(declare().LoadObjects(infos, false, "201303", "", -1, 0, -1, ""), 0);
  EXPECT_EQ(infos->GetCount(), 1);  // the invalidated one hidden, the amendment filtered out
  ASSERT_EQ(declare().LoadObjects(infos, false, "", "", -1, -1, 1, ""), 0);
  EXPECT_EQ(infos->GetCount(), 4);

  // The cached list is the latest-only load, kept until it is dropped.
  Ref<IJWRYNDSBDeclareInfos> cached = declare().GetDeclareInfos();
  EXPECT_EQ(cached->GetCount(), 4);
  Sql("DELETE FROM JWRYNDSBSBB WHERE SDYF = '201412'");
  // The same pointer shows that no reload took place, although a row is already gone from the
  // table.
  EXPECT_EQ(declare().GetDeclareInfos().get(), cached.get());
  declare().ClearDeclareInfos();
  EXPECT_EQ(declare().GetDeclareInfos()->GetCount(), 3);
}

TEST_F(Register, ALoadThatCannotRunNamesItsStatement) {
  Sql("DROP TABLE JWRYNDSBSBB");
  Ref<IJWRYNDSBDeclareInfos> infos;
  EXPECT_EQ(declare().LoadObjects(infos, false, "201403", "", -1, -1, -1, ""), -1);
  EXPECT_EQ(DeclareCode(), 2000020);
  // Only the beginning is compared, so the text after the statement is left open. The statement
  // also shows that filters left off add no condition and that SBBZ 3 is excluded by default.
  EXPECT_EQ(DeclareMessage().rfind("加载申报反馈信息失败！SELECT * FROM JWRYNDSBSBB z1 WHERE KJYWRID=1  AND "
                                   "SDYF='201403' AND SBBZ<>3  ORDER BY SDYF DESC, BBLB",
                                   0),
            0u)
      << DeclareMessage();
  // The cached list answers null with the reason, raising nothing.
  EXPECT_FALSE(declare().GetDeclareInfos());
  EXPECT_EQ(DeclareCode(), 2000020);
  EXPECT_EQ(DeclareMessage(), "加载申报反馈信息失败！");
}

TEST_F(Register, DeletingRemovesEveryTypeOfThatVersion) {
  InsertRow("201403", 0, 1, 0, 0, 10);
  InsertRow("201403", 1, 1, 1, 0, 10);
  InsertRow("201403", 1, 2, 1, 0, 10);
  // This is version 2, the latest. The object is kept and later renumbered to reach version 1.
  Ref<IJWRYNDSBDeclareInfo> info = Stored("201403", "1");
  ASSERT_EQ(declare().GetDeclareInfos()->GetCount(), 1);
  ASSERT_TRUE(declare().DelDeclareInfo(Stored("201403", "1").get()).ok());  // SBCS 2
  EXPECT_EQ(Count("SELECT COUNT(*) FROM JWRYNDSBSBB"), 2);
  // The record still carries SBLX 1 and the serial of version 2, yet both rows of version 1 go.
  // The delete therefore goes by the version number and not by type or serial.
  info->SetSBCS(1);
  ASSERT_TRUE(declare().DelDeclareInfo(info.get()).ok());
  EXPECT_EQ(Count("SELECT COUNT(*) FROM JWRYNDSBSBB"), 0);

  InsertRow("201403", 0, 1, 0, 0, 10);
  parts().db->FailStatementAt(1);
  Status deleted = declare().DelDeclareInfo(info.get());
  EXPECT_EQ(deleted.code(), 2000023);
  EXPECT_EQ(deleted.text(), "删除申报反馈信息出错！");
  EXPECT_EQ(Count("SELECT COUNT(*) FROM JWRYNDSBSBB"), 1);
}

TEST_F(Register, TheCachedListChangesOnlyWithTheOutermostCommit) {
  Ref<IJWRYNDSBDeclareInfo> info = declare().NewDeclareInfo();
  // The list is loaded before the transaction begins, so a list changed too early would show after
  // the rollback.
  ASSERT_EQ(declare().GetDeclareInfos()->GetCount(), 0);

  // Saved inside a caller's transaction that is then rolled back: neither
  // the table nor the cached list holds it.
  ASSERT_TRUE(parts().db->BeginTrans());
  ASSERT_EQ(declare().SaveDeclareInfo(info.get()), 0) << DeclareMessage();
  ASSERT_TRUE(parts().db->Rollback());
  EXPECT_EQ(Count("SELECT COUNT(*) FROM JWRYNDSBSBB"), 0);
  EXPECT_EQ(declare().GetDeclareInfos()->GetCount(), 0);

  // Committed by the caller: both hold it.
  ASSERT_TRUE(parts().db->BeginTrans());
  ASSERT_EQ(declare().SaveDeclareInfo(info.get()), 0) << DeclareMessage();
  ASSERT_TRUE(parts().db->Commit());
  EXPECT_EQ(Count("SELECT COUNT(*) FROM JWRYNDSBSBB"), 1);
  // The save ran inside the caller's transaction, so the list may take the record in only once
  // that commit has succeeded.
  EXPECT_EQ(declare().GetDeclareInfos()->GetCount(), 1);

  // A delete the caller rolls back leaves the row and the list agreeing.
  ASSERT_TRUE(parts().db->BeginTrans());
  ASSERT_TRUE(declare().DelDeclareInfo(info.get()).ok());
  ASSERT_TRUE(parts().db->Rollback());
  EXPECT_EQ(Count("SELECT COUNT(*) FROM JWRYNDSBSBB"), 1);
  EXPECT_EQ(declare().GetDeclareInfos()->GetCount(), 1);
}

TEST_F(Register, EveryOperationAnswersWithoutRaisingWhenItsTablesAreMissing) {
  SettleStandardMonth();
  // The record and the list are made while the tables still exist, so that each later call has a
  // valid argument and fails for the missing tables alone.
  Ref<IJWRYNDSBDeclareInfo> info = declare().NewDeclareInfo();
  ASSERT_TRUE(info) << DeclareMessage();
  Ref<IJWRYNDSBDeclareInfos> infos = declare().NewDeclareInfos();
  infos->Add(info.get());
  for (const char* table : {"JWRYNDSBSBB", "JWRYNDSBMXB", "JWRYNDSBHZB"}) Sql(std::string("DROP TABLE ") + table);

  IJWRYNDSBDeclareManager& manager = declare();
  // The operation's name is added to each failed check, since all calls share these two lines.
  auto fails = [&](const char* operation, int32_t result) {
    EXPECT_EQ(result, -1) << operation;
    EXPECT_NE(DeclareCode(), 0) << operation;
  };
  EXPECT_NO_THROW({
    EXPECT_FALSE(manager.GetDeclareInfos());
    EXPECT_EQ(DeclareCode(), 2000020);
    EXPECT_TRUE(manager.NewDeclareInfo());
    EXPECT_TRUE(manager.NewDeclareInfos());
    Ref<IJWRYNDSBDeclareInfos> loaded;
    fails("LoadObjects", manager.LoadObjects(loaded, true, "", "", -1, -1, -1, ""));
    fails("SaveDeclareInfo", manager.SaveDeclareInfo(info.get()));
    fails("Declare", manager.Declare(infos.get(), nullptr));
    fails("Feedback", manager.Feedback(infos.get(), nullptr));
    fails("StartAmendDeclare", manager.StartAmendDeclare(info.get(), nullptr));
    fails("RevokedAmendDeclare", manager.RevokedAmendDeclare(info.get(), nullptr));
    fails("InvalidDeclare", manager.InvalidDeclare(info.get(), nullptr));
    fails("GenerateDeclareInfo", manager.GenerateDeclareInfo("201403", nullptr));
    manager.ClearDeclareInfos();
  });
  // An operation that opened a transaction before failing must also have ended it.
  EXPECT_FALSE(parts().db->InTransaction());
}

}  // namespace
}  // namespace kq::test
