// The host's global services as the module reaches them through IGlobalAccess.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>

#include "host/calendar.h"
#include "host/host_services.h"
#include "host_fixture.h"
#include "kq/base/month.h"
#include "kq/host/global_access.h"

namespace kq::host {
namespace {

// Calls the global services through IGlobalAccess and compares their answers with the host's own
// objects from parts(), with rows in the database or with files on disk. The fixture starts a host
// with schema and starting values before each test. Some tests stop or restart it midway: a
// restart keeps the database file, so the new host sees what the test changed, but interfaces must
// be fetched again to reach it. One host at most runs at a time, and without one
// CreateGlobalAccess returns null.
class HostServicesTest : public test::HostTest {
 protected:
  Ref<IGlobalAccess> Access() {
    return Ref<IGlobalAccess>::Adopt(static_cast<IGlobalAccess*>(CreateGlobalAccess()));
  }
};

TEST_F(HostServicesTest, AgentComesFromItsTable) {
  Ref<IKjywrInfo> agent = Access()->KjywrInfo();
  EXPECT_EQ(agent->KJYWRID(), 1);
  EXPECT_EQ(agent->Name(), "北京示例国际咨询有限公司");
  EXPECT_EQ(agent->NSRSBH(), "911101087000000001");
  EXPECT_EQ(agent->SWDJZH(), "110108700000001");
  EXPECT_EQ(agent->RegistrationSeq(), "10111010800000001");
  // Asked of the host's own agent object by attribute name, not through the interface used above.
  EXPECT_EQ(parts().agent->Attribute("ZGSWJGDM"), "11101080000");
}

TEST_F(HostServicesTest, CurrentMonthFromConfigThenAgentThenToday) {
  // Neither the configuration nor the agent's row gives a month yet, so today's date decides.
  EXPECT_EQ(Access()->PeriodVars()->CurrentTaxMonth(), Month::OfDate(Now()).Text());

  ASSERT_TRUE(parts().db->Exec("UPDATE KJYWRXX SET DQSSYF = '201412'"));
  // Restarts on the same database without applying the schema again, so the new host reads the
  // month just written to the agent's row.
  Start(false);
  Ref<IPeriodVars> period = Access()->PeriodVars();
  EXPECT_EQ(period->CurrentTaxMonth(), "201412");
  EXPECT_EQ(period->CurrentWithholdMonth(), "201412");
  // The limit is the month after the current one, and it carries over the year: 201412 gives
  // 201501.
  EXPECT_EQ(period->LimitMonth(), "201501");

  // The agent's row still says 201412, so 201403 shows that the configured month wins.
  Start(false, "201403");
  period = Access()->PeriodVars();
  EXPECT_EQ(period->CurrentTaxMonth(), "201403");
  EXPECT_EQ(period->LimitMonth(), "201404");
}

TEST_F(HostServicesTest, EnvironmentFoldersEndWithASeparator) {
  Ref<IAppEnvironment> env = Access()->AppEnvironment();
  // The fixture configures this folder without a trailing slash; the service adds it, so callers
  // can append a file name directly.
  EXPECT_EQ(env->WorkDir(), dir_ / "work/");
  EXPECT_EQ(env->ReportTemplateDir(), std::string(KQ_SOURCE_DATA_DIR) + "/templates/");
  EXPECT_EQ(env->ExcelTemplateDir(), std::string(KQ_WORKBOOK_DIR) + "/");
  EXPECT_EQ(env->ProductVersion(), HostConfig{}.productVersion);
  std::string temp = Access()->BaseFuncs()->NewTempFileName(".~tmp");
  // Searching backwards from position 0 can match only at the start, so this checks that the
  // temporary file lies in the working folder.
  EXPECT_EQ(temp.rfind(env->WorkDir(), 0), 0u) << temp;
}

// The database, the log, the working folder and the temporary files are
// readable by their owner only, whatever the umask.
TEST_F(HostServicesTest, PrivateFilesAreTheOwnersOnlyWhateverTheUmask) {
  // The host started by SetUp has already made these files, and an existing file keeps its mode
  // when it is opened again. They are removed so that the next start creates them anew.
  Stop();
  std::filesystem::remove_all(dir_ / "work");
  std::filesystem::remove(dir_ / "kq.db");
  // With a umask of 0 the system takes no permission away, so a narrow mode can only come from the
  // host. The old value is put back because the umask belongs to the whole process.
  const mode_t before = ::umask(0);
  Start(true, "", true);
  ::umask(before);
  parts().debugger->ErrorA("an entry", "", 0);
  const std::string temp = Access()->BaseFuncs()->NewTempFileName(".~tmp");
  const auto mode = [](const std::string& path) {
    return std::filesystem::status(path).permissions() & std::filesystem::perms::all;
  };
  using std::filesystem::perms;
  EXPECT_EQ(mode(dir_ / "kq.db"), perms::owner_read | perms::owner_write);
  // SQLite keeps this write-ahead log beside the database while it is open; it holds row data too,
  // so it needs the same mode.
  EXPECT_EQ(mode(dir_ / "kq.db-wal"), perms::owner_read | perms::owner_write);
  EXPECT_EQ(mode(dir_ / "work/kq.log"), perms::owner_read | perms::owner_write);
  EXPECT_EQ(mode(temp), perms::owner_read | perms::owner_write);
  // A folder also needs the execute bit to be entered, hence all three owner bits.
  EXPECT_EQ(mode(dir_ / "work"), perms::owner_all);
}

TEST_F(HostServicesTest, SettingsComeFromTheSettingsTable) {
  Ref<ISysConfig> config = Access()->SysConfig();
  EXPECT_EQ(config->DeclareChannelId(), "KQ01");
  EXPECT_EQ(config->DeclareTransactionId(), "SB.GS.JWRYNDSB");
  EXPECT_EQ(config->InvalidateTransactionId(), "SB.GS.SBZF");
  EXPECT_EQ(config->Setting("NoSuchSetting", "fallback"), "fallback");
  ASSERT_TRUE(parts().sysConfig->SetSetting("BureauKey", "k1"));
  // The interface was fetched before the setting was stored and still returns the new value.
  EXPECT_EQ(config->Setting("BureauKey", ""), "k1");
}

TEST_F(HostServicesTest, NotificationsAreRecordedAndStored) {
  Ref<IUIService> ui = Access()->UIService();
  ui->NotifyDataChanged("JWRYNDSBHZB", "10111010800000001", "201403", "SDYF", "110108700000001", 1);
  ui->NotifyDataChanged("JWRYNDSBMXB", "10111010800000001", "201403", "SDYF", "110108700000001", 1);
  std::vector<Notification> seen = parts().ui->notifications();
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_EQ(seen[0].table, "JWRYNDSBHZB");
  EXPECT_EQ(seen[1].table, "JWRYNDSBMXB");
  EXPECT_EQ(seen[1].month, "201403");
  EXPECT_EQ(seen[1].keyName, "SDYF");
  EXPECT_EQ(seen[1].kjywrid, 1);
  DBResult rows;
  // Sorted by XH so that the rows come in a fixed order; without it SQL promises none.
  ASSERT_TRUE(parts().db->Select("SELECT BM, YF FROM SJBGTZ ORDER BY XH", {}, rows));
  ASSERT_EQ(rows.rows.size(), 2u);
  EXPECT_EQ(rows.rows[1][0].text, "JWRYNDSBMXB");
  parts().ui->ClearNotifications();
  EXPECT_TRUE(parts().ui->notifications().empty());
}

TEST_F(HostServicesTest, OnlyTheLatestNotificationsStayInMemoryWhileTheTableKeepsEvery) {
  Ref<IUIService> ui = Access()->UIService();
  parts().ui->ClearNotifications();
  // Five more than memory keeps, so exactly the first five, 201401 to 201405, must drop out and
  // 201406 becomes the oldest. The month serves as a running number here, not as a calendar month.
  const int total = static_cast<int>(UIService::kKeptNotifications) + 5;
  for (int i = 1; i <= total; ++i)
    ui->NotifyDataChanged("JWRYNDSBHZB", "10111010800000001", std::to_string(201400 + i), "SDYF",
                          "110108700000001", 1);
  const std::vector<Notification>& kept = parts().ui->notifications();
  ASSERT_EQ(kept.size(), UIService::kKeptNotifications);
  EXPECT_EQ(kept.front().month, std::to_string(201400 + 6));
  EXPECT_EQ(kept.back().month, std::to_string(201400 + total));
  DBResult rows;
  // MIN and MAX compare YF as text, which agrees with the order of the numbers because they all
  // have the same count of digits.
  ASSERT_TRUE(parts().db->Select("SELECT COUNT(*), MIN(YF), MAX(YF) FROM SJBGTZ", {}, rows));
  EXPECT_EQ(rows.rows[0][0].integer, total);
  EXPECT_EQ(rows.rows[0][1].text, "201401");
  EXPECT_EQ(rows.rows[0][2].text, std::to_string(201400 + total));
}

TEST_F(HostServicesTest, TheOtherServicesAreThere) {
  Ref<IGlobalAccess> access = Access();
  EXPECT_TRUE(access->ExcelService());
  EXPECT_TRUE(access->NetService());
  Ref<IDeclareEnv> env = access->DeclareEnv();
  env->SetSequenceId("SEQ-1");
  // A separate call returns the value set above, so the state belongs to the host and not to the
  // interface that was handed out.
  EXPECT_EQ(access->DeclareEnv()->GetSequenceId(), "SEQ-1");
  Ref<ICAManager> ca = access->CAManager();
  ca->SetCounter(3);
  ca->SetFlag(true);
  EXPECT_EQ(access->CAManager()->GetCounter(), 3);
  EXPECT_TRUE(parts().caManager->flag());
}

// The running host belongs to its owner: a second one cannot start beside it,
// and once the owner stops it the module's side finds none.
TEST_F(HostServicesTest, OneHostRunsAtATime) {
  HostConfig config;
  config.workDir = dir_ / "other";
  // The constructor throws while a host is running, and the failed attempt must leave the first
  // one registered as current.
  EXPECT_THROW(RunningHost second(config), Error);
  EXPECT_EQ(RunningHost::Current(), &host());
  EXPECT_TRUE(Access()->DBMechanism()) << "the first host still serves";
  Stop();
  EXPECT_EQ(RunningHost::Current(), nullptr);
}

TEST_F(HostServicesTest, AccessAfterStopAnswersNothing) {
  // Taken before the stop on purpose: an access object may outlive its host, and must then return
  // empty services instead of reaching into the destroyed one.
  Ref<IGlobalAccess> access = Access();
  Stop();
  EXPECT_FALSE(access->DBMechanism());
  EXPECT_FALSE(access->KjywrInfo());
  EXPECT_EQ(CreateGlobalAccess(), nullptr);
}

TEST_F(HostServicesTest, ADatabaseThatDoesNotOpenLeavesTheOthers) {
  HostConfig config;
  config.dbPath = "/nonexistent-folder/kq.db";
  config.workDir = dir_ / "work";
  // The overload that takes a configuration does not apply the schema, which would fail the test
  // here. It also stops the host from SetUp before it starts this one.
  Start(config);
  Ref<IGlobalAccess> access = Access();
  EXPECT_FALSE(access->DBMechanism());
  EXPECT_NE(parts().dbError, "");
  // The agent service exists even without a database, with 0 as its id where the starting values
  // give 1.
  EXPECT_EQ(access->KjywrInfo()->KJYWRID(), 0);
  EXPECT_TRUE(access->BaseFuncs());
  std::string error;
  EXPECT_FALSE(ApplySchema(host(), &error));
  EXPECT_NE(error, "");
}

}  // namespace
}  // namespace kq::host
