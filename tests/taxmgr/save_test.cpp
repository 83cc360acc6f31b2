// Saving: the summary batch with its report, guards and savepoints, the
// detail batch, the change notifications and the caches.
#include <filesystem>

#include "host/ui_service.h"
#include "tests/taxmgr/steps_view.h"
#include "tests/taxmgr/tax_manager_fixture.h"

namespace kq::test {
namespace {

class Saving : public TaxManagerTest {
 protected:
  void SetUp() override {
    TaxManagerTest::SetUp();
    ImportStandardCast();
  }

  // Settlements built for the taxpayers (not saved), after a default load.
  Ref<IJWRYNDSBTaxSummaryItems> Built(const std::vector<std::string>& nsrids) {
    LoadDefault();
    Ref<IJWRYNDSBTaxSummaryItems> batch = manager().NewSummaryItems();
    for (const std::string& id : nsrids) {
      Ref<IJWRYNDSBTaxSummaryItem> s = manager().GetSummaryItemByNsrItem(Taxpayer(id).get(), "201403", "1", "2013");
      EXPECT_TRUE(s) << id;
      batch->Add(s.get());
    }
    return batch;
  }
  int32_t Save(IJWRYNDSBTaxSummaryItems* batch, const char* type) {
    return manager().SaveSummaryItems(batch, type, nullptr);
  }
  // Every stored summary has its thirteen rows and every row its summary.
  void ExpectWhole() {
    EXPECT_EQ(Count("SELECT COUNT(*) FROM JWRYNDSBHZB A WHERE (SELECT COUNT(*) FROM JWRYNDSBMXB B "
                    "WHERE B.HZID = A.WYID) <> 13"),
              0);
    EXPECT_EQ(Count("SELECT COUNT(*) FROM JWRYNDSBMXB B WHERE NOT EXISTS (SELECT 1 FROM JWRYNDSBHZB A "
                    "WHERE A.WYID = B.HZID)"),
              0);
  }
  std::vector<std::string> NotifiedTables() {
    std::vector<std::string> tables;
    for (const host::Notification& n : parts().ui->notifications()) tables.push_back(n.table);
    return tables;
  }
};

TEST_F(Saving, AnInsertBatchWritesEverySummaryWithItsRowsAndReports) {
  Ref<IJWRYNDSBTaxSummaryItems> batch = Built({"N001", "N002"});
  parts().ui->ClearNotifications();
  ASSERT_EQ(Save(batch.get(), kSaveInsert), 0);
  EXPECT_EQ(ReportText(), "共处理2条记录：成功2条。");
  const std::string file = ErrorMessage();
  EXPECT_EQ(file.substr(file.size() - 5), ".~tmp");
  // The rows of a summary that was saved whole leave no report of their own.
  int reports = 0;
  for (const auto& entry : std::filesystem::directory_iterator(dir_ / "work"))
    reports += entry.path().extension() == ".~tmp";
  EXPECT_EQ(reports, 1);
  EXPECT_EQ(Summaries(), 2);
  EXPECT_EQ(DetailRows(), 26);
  ExpectWhole();
  // Each summary's rows notify on their own, then the batch notifies both tables.
  EXPECT_EQ(NotifiedTables(),
            (std::vector<std::string>{"JWRYNDSBMXB", "JWRYNDSBMXB", "JWRYNDSBHZB", "JWRYNDSBMXB"}));
  const host::Notification n = parts().ui->notifications().back();
  EXPECT_EQ(n.month, "201403");
  EXPECT_EQ(n.keyName, "SDYF");
  EXPECT_EQ(n.kjywrid, 1);
  EXPECT_EQ(n.registrationSeq, parts().agent->RegistrationSeq());
  EXPECT_EQ(n.taxRegistrationNo, parts().agent->SWDJZH());
  // The summaries of the current month joined the caches.
  EXPECT_EQ(manager().Current().Summaries()->GetCount(), 2);
  EXPECT_EQ(manager().Current().Details()->GetCount(), 26);
}

// What the caller's view shows: each summary's step, and inside it the steps
// of its rows, which end their own progress.
TEST_F(Saving, TheProgressViewShowsEverySummaryAndRowStep) {
  Ref<IJWRYNDSBTaxSummaryItems> batch = Built({"N001", "N002"});
  Ref<StepsView> view = MakeRef<StepsView>();
  ASSERT_EQ(manager().SaveSummaryItems(batch.get(), kSaveInsert, view.get()), 0);
  std::string expected = "max 2\n";
  for (int s = 1; s <= 2; ++s) {
    expected += "正在处理[" + std::to_string(s) + "/2]\npos " + std::to_string(s) + "\nmax 13\n";
    for (int r = 1; r <= 13; ++r) expected += "正在新增[" + std::to_string(r) + "/13]\npos " + std::to_string(r) + "\n";
    expected += "end\n";
  }
  EXPECT_EQ(view->steps, expected + "end\n");

  view->steps.clear();
  Ref<IJWRYNDSBTaxDetailItems> rows = batch->GetSummary(0)->GetDetailItems();
  ASSERT_EQ(manager().SaveSummaryItems(rows.get(), kSaveDelete, view.get()), 0);
  const std::string first = "max 13\n正在删除[1/13]\npos 1\n", last = "正在删除[13/13]\npos 13\nend\n";
  ASSERT_GT(view->steps.size(), first.size() + last.size());
  EXPECT_EQ(view->steps.substr(0, first.size()), first);
  EXPECT_EQ(view->steps.substr(view->steps.size() - last.size()), last);
}

TEST_F(Saving, InsertingACachedSummaryUpdatesItInstead) {
  Generate({"N001"});
  Ref<IJWRYNDSBTaxSummaryItems> again = Built({"N001"});  // the cached copy, same WYID
  again->GetSummary(0)->SetJNWFWDW1("上海办事处");
  again->GetSummary(0)->GetRow(0)->SetPropTextByName("YZJSE", "12.5");
  ASSERT_EQ(Save(again.get(), kSaveInsert), 0);
  EXPECT_EQ(ReportText(), "共处理1条记录：成功1条。");
  EXPECT_EQ(Summaries(), 1);
  EXPECT_EQ(Count("SELECT COUNT(*) FROM JWRYNDSBHZB WHERE JNWFWDW1 = '上海办事处'"), 1);
  EXPECT_EQ(Count("SELECT COUNT(*) FROM JWRYNDSBMXB WHERE MXSDYF = '201301' AND YZJSE = 12.5"), 1);
  // The cached twin took the saved values.
  Ref<IJWRYNDSBTaxDetailItems> cached = manager().Current().Details();
  const int32_t at = cached->IndexOfUniqueID("1_" + again->GetSummary(0)->GetWYID() + "_0101_201301");
  ASSERT_GE(at, 0);
  EXPECT_EQ(cached->GetDetail(at)->GetPropTextByName("YZJSE"), "12.50");
}

// A taxpayer identifier with a quote is found by the duplicate check as
// stored: the settlement inserted again under another WYID, by a manager
// that has no cache of it, is refused with the month of the first.
TEST_F(Saving, TheDuplicateCheckFindsAQuotedTaxpayerIdentifier) {
  Import(host::ImportKind::Taxpayers, "NSRID,XM,ZZLX,ZZHM,GJ,ZTBH\nN'09,Sam O'Neil,2,P009,840,0\n");
  Ref<IJWRYNDSBTaxSummaryItems> batch = Built({"N'09"});
  ASSERT_EQ(Save(batch.get(), kSaveInsert), 0);
  EXPECT_EQ(ReportText(), "共处理1条记录：成功1条。");
  EXPECT_EQ(Count("SELECT COUNT(*) FROM JWRYNDSBHZB WHERE NSRID = 'N''09'"), 1);
  NewManager();
  batch->GetSummary(0)->SetWYID("W-second");
  ASSERT_EQ(Save(batch.get(), kSaveInsert), 0);
  EXPECT_EQ(ReportText(), "共处理1条记录：失败1条。\r\n其中：\r\n"
                          "纳税人【Sam O'Neil】已在【2014年03月】填写过【2013】年度的【年度清算】数据。\r\n");
  EXPECT_EQ(Summaries(), 1);
  EXPECT_EQ(DetailRows(), 13);
}

// The report is UTF-8 without a byte order mark: a name that the ANSI code
// page cannot hold reaches the host whole.
TEST_F(Saving, TheReportKeepsANameOutsideGbkWhole) {
  Generate({"N002"});
  Ref<IJWRYNDSBTaxSummaryItems> batch = Built({"N002"});
  batch->GetSummary(0)->SetIsDeclared(true);
  ASSERT_EQ(Save(batch.get(), kSaveDelete), 0);
  EXPECT_EQ(ReportText(), "共处理1条记录：失败1条。\r\n其中：\r\n纳税人【김민준】年度清算【2014年03月】已申报。\r\n");
  EXPECT_EQ(Summaries(), 1);
}

TEST_F(Saving, ADeclaredSummaryRefusesUpdateAndDelete) {
  Generate({"N001", "N002"});
  Ref<IJWRYNDSBTaxSummaryItems> batch = Built({"N001", "N002"});
  batch->GetSummary(0)->SetIsDeclared(true);
  batch->GetSummary(0)->SetJNWFWDW1("x");
  batch->GetSummary(0)->GetRow(0)->SetPropTextByName("YZJSE", "1");
  const std::string declared = "纳税人【Alice O'Brien】年度清算【2014年03月】已申报。";
  ASSERT_EQ(Save(batch.get(), kSaveUpdate), 0);
  EXPECT_EQ(ReportText(), "共处理2条记录：成功1条，失败1条。\r\n其中：\r\n" + declared + "\r\n");
  EXPECT_EQ(Count("SELECT COUNT(*) FROM JWRYNDSBHZB WHERE JNWFWDW1 = 'x'"), 0);
  EXPECT_EQ(Count("SELECT COUNT(*) FROM JWRYNDSBMXB WHERE YZJSE <> 0"), 0);

  ASSERT_EQ(Save(batch.get(), kSaveDelete), 0);
  EXPECT_EQ(ReportText(), "共处理2条记录：成功1条，失败1条。\r\n其中：\r\n" + declared + "\r\n");
  EXPECT_EQ(Summaries(), 1);
  EXPECT_EQ(DetailRows(), 13);
  ExpectWhole();
  // The deleted one left the current summaries.
  EXPECT_EQ(manager().Current().Summaries()->IndexOfWYID(batch->GetSummary(1)->GetWYID()), -1);
}

// Each delete takes the first current summary with its WYID; the ones after
// it move up, so a later delete in the same batch still finds its own.
TEST_F(Saving, ADeleteBatchTakesTheFirstCurrentSummaryOfEachWYID) {
  Generate({"N001", "N002", "N004"});
  Ref<IJWRYNDSBTaxSummaryItems> current = LoadDefault();
  ASSERT_EQ(current->GetCount(), 3);
  Ref<IJWRYNDSBTaxSummaryItem> a = current->GetSummary(0), b = current->GetSummary(1), c = current->GetSummary(2);
  current->Clear();
  for (IJWRYNDSBTaxSummaryItem* s : {a.get(), b.get(), a.get(), c.get()}) current->Add(s);

  Ref<IJWRYNDSBTaxSummaryItems> batch = manager().NewSummaryItems();
  batch->Add(a.get());
  batch->Add(c.get());
  ASSERT_EQ(Save(batch.get(), kSaveDelete), 0);
  EXPECT_EQ(ReportText(), "共处理2条记录：成功2条。");
  ASSERT_EQ(manager().Current().Summaries()->GetCount(), 2);
  EXPECT_EQ(manager().Current().Summaries()->GetSummary(0).get(), b.get());
  EXPECT_EQ(manager().Current().Summaries()->GetSummary(1).get(), a.get());
  EXPECT_EQ(Summaries(), 1);
}

// The list a default load hands back is also the current summaries; deleting
// it takes each of its summaries out of that list while the batch walks it.
TEST_F(Saving, DeletingTheLoadedListItselfDeletesEverySummary) {
  Generate({"N001", "N002", "N004"});
  Ref<IJWRYNDSBTaxSummaryItems> loaded = LoadDefault();
  ASSERT_EQ(loaded->GetCount(), 3);
  ASSERT_EQ(Save(loaded.get(), kSaveDelete), 0);
  EXPECT_EQ(ReportText(), "共处理3条记录：成功3条。");
  EXPECT_EQ(Summaries(), 0);
  EXPECT_EQ(DetailRows(), 0);
  EXPECT_EQ(manager().Current().Summaries()->GetCount(), 0);
}

TEST_F(Saving, AnUpdateNeverInsertsMissingRows) {
  Ref<IJWRYNDSBTaxSummaryItems> generated = Generate({"N001"});
  Sql("DELETE FROM JWRYNDSBMXB WHERE MXSDYF = '201305'");
  ASSERT_EQ(Save(generated.get(), kSaveUpdate), 0);
  EXPECT_EQ(ReportText(), "共处理1条记录：成功1条。");
  EXPECT_EQ(DetailRows(), 12);
}

// Amounts are stored with two decimals; the save leaves the row as it stored
// it, so the record and the table agree.
TEST_F(Saving, ARowIsStoredWithTwoDecimalsAndHoldsWhatWasStored) {
  Ref<IJWRYNDSBTaxSummaryItems> generated = Generate({"N001"});
  Ref<IJWRYNDSBTaxDetailItem> row = generated->GetSummary(0)->GetRow(2);
  const struct {
    const char* field;
    void (IJWRYNDSBTaxDetailItem::*set)(Currency);
    Currency (IJWRYNDSBTaxDetailItem::*get)();
    int64_t given;   // ten-thousandths
    int64_t stored;  // ten-thousandths
    const char* text;
  } cases[] = {
      // A grossed-up income.
      {"SRE", &IJWRYNDSBTaxDetailItem::SetSRE, &IJWRYNDSBTaxDetailItem::GetSRE, 192325025, 192325000, "19232.5"},
      // Half a cent goes away from zero, either way.
      {"YNSE", &IJWRYNDSBTaxDetailItem::SetYNSE, &IJWRYNDSBTaxDetailItem::GetYNSE, 50, 100, "0.01"},
      {"YKJSE", &IJWRYNDSBTaxDetailItem::SetYKJSE, &IJWRYNDSBTaxDetailItem::GetYKJSE, -50, -100, "-0.01"},
      // A share is an amount column too.
      {"GZFDBL", &IJWRYNDSBTaxDetailItem::SetGZFDBL, &IJWRYNDSBTaxDetailItem::GetGZFDBL, 1250, 1300, "0.13"},
      // A day count keeps its half day.
      {"JNGZTS", &IJWRYNDSBTaxDetailItem::SetJNGZTS, &IJWRYNDSBTaxDetailItem::GetJNGZTS, 155000, 155000, "15.5"},
  };
  for (const auto& c : cases) (row.get()->*c.set)(Currency::FromRaw(c.given));
  Ref<IJWRYNDSBTaxDetailItems> one = manager().NewDetailItems();
  one->Add(row.get());
  ASSERT_EQ(manager().SaveSummaryItems(one.get(), kSaveUpdate, nullptr), 0);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.field);
    const host::DBResult stored = Rows(std::string("SELECT ") + c.field +
                                       " FROM JWRYNDSBMXB WHERE MXSDYF = '201303' AND SDXM = '0101'");
    ASSERT_EQ(stored.rows.size(), 1u);
    EXPECT_EQ(stored.rows[0][0].text, c.text);
    EXPECT_EQ((row.get()->*c.get)().raw, c.stored);
  }
}

TEST_F(Saving, EmptyOrAbsentCollectionsProcessNothing) {
  EXPECT_EQ(manager().SaveSummaryItems(static_cast<IJWRYNDSBTaxSummaryItems*>(nullptr), kSaveInsert, nullptr), -1);
  EXPECT_EQ(ErrorCode(), 0);
  EXPECT_EQ(Save(manager().NewSummaryItems().get(), kSaveInsert), -1);
  EXPECT_EQ(ErrorCode(), kErrBusiness);
  EXPECT_EQ(ErrorMessage(), "没有可处理的数据。");
  EXPECT_EQ(manager().SaveSummaryItems(manager().NewDetailItems().get(), kSaveInsert, nullptr), -1);
  EXPECT_EQ(ErrorMessage(), "没有可处理的数据。");
}

TEST_F(Saving, AnUnknownSaveTypeFailsEverySummaryAndProcessesNoRow) {
  Ref<IJWRYNDSBTaxSummaryItems> batch = Built({"N001"});
  // The report names the save type, not what the error information held.
  manager().LastError()->SetError(kErrBusiness, "before");
  ASSERT_EQ(Save(batch.get(), "SAVETYPE=MERGE;"), 0);
  EXPECT_EQ(ReportText(), "共处理1条记录：失败1条。\r\n其中：\r\n无效的保存类型：SAVETYPE=MERGE;\r\n");
  Ref<IJWRYNDSBTaxDetailItems> rows = batch->GetSummary(0)->GetDetailItems();
  ASSERT_EQ(manager().SaveSummaryItems(rows.get(), "SAVETYPE=MERGE;", nullptr), 0);
  EXPECT_EQ(ReportText(), "共处理13条记录。");
  EXPECT_EQ(Summaries(), 0);
  EXPECT_EQ(DetailRows(), 0);
}

TEST_F(Saving, TheDetailBatchReportsByActionAndFailsWhenEveryRowFails) {
  Ref<IJWRYNDSBTaxDetailItems> rows = Built({"N001"})->GetSummary(0)->GetDetailItems();
  parts().ui->ClearNotifications();
  ASSERT_EQ(manager().SaveSummaryItems(rows.get(), kSaveInsert, nullptr), 0);
  EXPECT_EQ(ReportText(), "共处理13条记录：新增成功13条。");
  EXPECT_EQ(NotifiedTables(), (std::vector<std::string>{"JWRYNDSBMXB"}));
  EXPECT_EQ(manager().SaveSummaryItems(rows.get(), kSaveInsert, nullptr), -1);  // every key exists
  EXPECT_EQ(ReportText(), "共处理13条记录：新增失败13条。");
  rows->GetDetail(0)->SetPropTextByName("QTFY", "7");
  ASSERT_EQ(manager().SaveSummaryItems(rows.get(), kSaveUpdate, nullptr), 0);
  EXPECT_EQ(ReportText(), "共处理13条记录：更新成功13条。");
  EXPECT_EQ(Count("SELECT COUNT(*) FROM JWRYNDSBMXB WHERE QTFY = 7"), 1);
  // One row whose statement fails.
  parts().db->FailStatementAt(2);
  ASSERT_EQ(manager().SaveSummaryItems(rows.get(), kSaveDelete, nullptr), 0);
  EXPECT_EQ(ReportText(), "共处理13条记录：删除成功12条，删除失败1条。");
  EXPECT_EQ(DetailRows(), 1);
}

TEST_F(Saving, AmountsAreWrittenWithTwoDecimals) {
  Ref<IJWRYNDSBTaxSummaryItems> batch = Built({"N004"});
  Ref<IJWRYNDSBTaxDetailItem> row = batch->GetSummary(0)->GetRow(0);
  row->SetPropTextByName("JNJZTS", "15.5");
  row->SetPropTextByName("ZFBT", "1234.5678");
  row->SetPropTextByName("HSBT", "0.005");
  ASSERT_EQ(Save(batch.get(), kSaveInsert), 0);
  host::DBResult r = Rows("SELECT JNJZTS, ZFBT, HSBT FROM JWRYNDSBMXB WHERE MXSDYF = '201301' AND SDXM = '0101'");
  ASSERT_EQ(r.rows.size(), 1u);
  EXPECT_EQ(r.rows[0][0].real, 15.5);
  EXPECT_EQ(r.rows[0][1].real, 1234.57);
  EXPECT_EQ(r.rows[0][2].real, 0.01);
}

}  // namespace
}  // namespace kq::test
