// Nothing lost, nothing half written: every statement of an operation, one
// after another (transaction control included), is made to fail, and every
// table is compared with the state before and the state after. A real lock
// of another connection fails a commit and a begin.
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>

#include "tests/host/file_size_limit.h"
#include "tests/taxmgr/tax_manager_fixture.h"

namespace kq::test {
namespace {

// Every table's rows as text, grouped by the taxpayer whose settlement they
// belong to ("" for the host's own tables). A summary's WYID, which each
// run makes anew, is written as its taxpayer's NSRID.
using Contents = std::map<std::string, std::multiset<std::string>>;

class Faults : public TaxManagerTest {
 protected:
  const std::vector<std::string> kCast = {"N001", "N002", "N004"};

  void SetUp() override {
    TaxManagerTest::SetUp();
    ImportStandardCast();
  }

  Contents Dump() {
    std::map<std::string, std::string> owners;  // WYID -> NSRID
    for (const auto& row : Rows("SELECT WYID, NSRID FROM JWRYNDSBHZB").rows) owners[row[0].text] = row[1].text;
    Contents contents;
    for (const auto& table : Rows("SELECT name FROM sqlite_master WHERE type = 'table' ORDER BY name").rows) {
      const std::string name = table[0].text;
      // The notification log: one line per notification, with its time.
      if (name == "SJBGTZ" || name == "sqlite_sequence") continue;
      const host::DBResult r = Rows("SELECT * FROM " + name);
      for (const auto& row : r.rows) {
        std::string owner, line = name;
        for (size_t c = 0; c < row.size(); ++c) {
          std::string value = row[c].text;
          if ((name == "JWRYNDSBHZB" && r.names[c] == "WYID") || (name == "JWRYNDSBMXB" && r.names[c] == "HZID")) {
            owner = owners.count(value) ? owners[value] : "?" + value;
            value = owner;
          }
          line += "|" + r.names[c] + "=" + value;
        }
        contents[owner].insert(line);
      }
    }
    return contents;
  }

  static int Successes(const std::string& report) {
    std::smatch m;
    return std::regex_search(report, m, std::regex("成功(\\d+)条")) ? std::stoi(m[1]) : 0;
  }

  // Runs operation with its k-th statement failing, for k = 1, 2, ... until
  // the operation runs through with the switch unused. prepare() brings the
  // database to the state before (and is not counted); operation() answers
  // the result and the batch size it saved. For each k: a failed operation
  // left everything as before; a successful one left each taxpayer's
  // settlement either as before or whole as after, and exactly as many
  // changed as its report names.
  void WalkEveryStatement(const std::function<void()>& prepare, const std::function<int32_t()>& operation) {
    prepare();
    const Contents before = Dump();
    ASSERT_EQ(operation(), 0) << ErrorMessage();
    const Contents after = Dump();
    const std::string fullReport = ReportText();
    ASSERT_EQ(Successes(fullReport), static_cast<int>(kCast.size())) << fullReport;

    int k = 1;
    for (; k <= 500; ++k) {
      SCOPED_TRACE("statement " + std::to_string(k));
      prepare();
      ASSERT_TRUE(Dump() == before);
      parts().db->FailStatementAt(k);
      const int32_t result = operation();
      const bool fired = !parts().db->FailurePending();
      parts().db->FailStatementAt(0);
      EXPECT_FALSE(parts().db->InTransaction());
      const Contents now = Dump();
      if (!fired) {
        EXPECT_EQ(result, 0);
        EXPECT_TRUE(now == after);
        break;
      }
      EXPECT_TRUE(now.at("") == before.at(""));  // the host's own tables are never touched
      if (result != 0) {
        EXPECT_EQ(result, -1);
        EXPECT_NE(ErrorCode(), kErrReportFile) << ErrorMessage();  // no report claims anything
        EXPECT_TRUE(now == before) << "a failed operation left changes";
        // The caches name nothing that is not stored.
        if (Ref<IJWRYNDSBTaxSummaryItems> cached = manager().Current().Summaries()) {
          for (int32_t i = 0; i < cached->GetCount(); ++i) {
            EXPECT_EQ(Count("SELECT COUNT(*) FROM JWRYNDSBHZB WHERE WYID = '" + cached->GetSummary(i)->GetWYID() + "'"), 1);
          }
        }
        continue;
      }
      const std::string report = ReportText();
      int changed = 0;
      for (const std::string& nsrid : kCast) {
        const auto get = [&](const Contents& c) { return c.count(nsrid) ? c.at(nsrid) : std::multiset<std::string>{}; };
        const bool asBefore = get(now) == get(before), asAfter = get(now) == get(after);
        EXPECT_TRUE(asBefore || asAfter) << nsrid << " is half written; " << report;
        changed += asAfter && !asBefore;
      }
      EXPECT_EQ(changed, Successes(report)) << report;
    }
    EXPECT_LT(k, 500) << "the walk did not end";
    EXPECT_GT(k, static_cast<int>(3 * kCast.size())) << "fewer statements than the batch has summaries";
  }

  // No settlements, a new manager, the cast's register records.
  void ClearSettlements() {
    Sql("DELETE FROM JWRYNDSBHZB");
    Sql("DELETE FROM JWRYNDSBMXB");
    NewManager();
    manager();
    cast_ = Taxpayers(kCast);
  }

  // The cast's settlements stored, loaded by a new manager.
  Ref<IJWRYNDSBTaxSummaryItems> StoredCast() {
    ClearSettlements();
    Generate(kCast);
    NewManager();
    Ref<IJWRYNDSBTaxSummaryItems> loaded = LoadDefault();
    EXPECT_EQ(loaded->GetCount(), 3);
    return loaded;
  }

  Ref<INsrItems> cast_;
};

TEST_F(Faults, GenerationWithItsSaveNewerForm) {
  WalkEveryStatement([&] { ClearSettlements(); }, [&] {
    Ref<IJWRYNDSBTaxSummaryItems> generated;
    return manager().GenerateTaxItemsByNsrNew(cast_.get(), generated, nullptr);
  });
}

// The walk takes in the default load whose caches the older form builds on.
TEST_F(Faults, LoadAndGenerationOlderForm) {
  WalkEveryStatement([&] { ClearSettlements(); }, [&] {
    Ref<IJWRYNDSBTaxSummaryItems> loaded, generated;
    if (manager().LoadSummaryObjects(loaded, nullptr, nullptr) != 0) return -1;
    return manager().GenerateTaxItemsByNsr(cast_.get(), generated, nullptr);
  });
}

TEST_F(Faults, AnUpdateBatch) {
  Ref<IJWRYNDSBTaxSummaryItems> batch;
  WalkEveryStatement(
      [&] {
        batch = StoredCast();
        for (int32_t i = 0; i < batch->GetCount(); ++i) {
          batch->GetSummary(i)->SetJNWFWDW1("上海办事处");
          batch->GetSummary(i)->GetRow(i)->SetPropTextByName("YZJSE", "12.5");
        }
      },
      [&] { return manager().SaveSummaryItems(batch.get(), kSaveUpdate, nullptr); });
}

TEST_F(Faults, ADeleteBatch) {
  Ref<IJWRYNDSBTaxSummaryItems> batch;
  WalkEveryStatement(
      [&] { batch = StoredCast(); }, [&] { return manager().SaveSummaryItems(batch.get(), kSaveDelete, nullptr); });
}

// The reading of the prior data fails: nothing is generated from the
// emptiness it leaves, and the loader's error is what generation reports.
TEST_F(Faults, GenerationStopsWhenThePriorDataCannotBeRead) {
  for (int k : {1, 2}) {  // the wage returns, the bonus returns
    SCOPED_TRACE(k);
    ClearSettlements();
    parts().db->FailStatementAt(k);
    Ref<IJWRYNDSBTaxSummaryItems> generated;
    EXPECT_EQ(manager().GenerateTaxItemsByNsrNew(cast_.get(), generated, nullptr), -1);
    parts().db->FailStatementAt(0);
    EXPECT_EQ(ErrorCode(), kErrDatabase);
    EXPECT_EQ(ErrorMessage(), "执行数据库操作失败，请联系服务商。");
    EXPECT_EQ(Count("SELECT COUNT(*) FROM JWRYNDSBHZB"), 0);
    // The default load fails the same way and keeps no caches.
    parts().db->FailStatementAt(k);
    Ref<IJWRYNDSBTaxSummaryItems> loaded;
    EXPECT_EQ(manager().LoadSummaryObjects(loaded, nullptr, nullptr), -1);
    parts().db->FailStatementAt(0);
    EXPECT_FALSE(manager().Current().Summaries());
  }
}

std::string LogText(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// The save fails for real, twice: its commit cannot be written (the file may
// not grow), and another connection holds the write lock so that it cannot
// begin (after the busy timeout, with the database's text in the log). Each
// time the report is a failure, nothing is stored or cached and what was
// stored before stays; the next save, with the file free, stores everything.
TEST_F(Faults, ASaveThatCannotCommitOrBeginLosesNothing) {
  Generate({"N001"});
  const int64_t before = Count("SELECT COUNT(*) FROM JWRYNDSBMXB");
  ASSERT_EQ(before, 13);
  std::string error;
  Ref<host::SqliteDB> other = host::SqliteDB::Open(dir_ / "kq.db", &error, 50);
  ASSERT_TRUE(other) << error;
  parts().db->SetBusyTimeout(50);
  NewManager();
  LoadDefault();
  Ref<IJWRYNDSBTaxSummaryItems> batch = manager().NewSummaryItems();
  for (const char* id : {"N002", "N004"})
    batch->Add(manager().GetSummaryItemByNsrItem(Taxpayer(id).get(), "201403", "1", "2013").get());
  auto expectNothingSaved = [&](const std::string& cause) {
    EXPECT_EQ(ErrorCode(), kErrDatabase);
    EXPECT_EQ(ErrorMessage(), "执行数据库操作失败，请联系服务商。");
    EXPECT_EQ(parts().db->LastErrorText(), cause);
    EXPECT_FALSE(parts().db->InTransaction());
    EXPECT_EQ(Count("SELECT COUNT(*) FROM JWRYNDSBHZB"), 1);
    EXPECT_EQ(Count("SELECT COUNT(*) FROM JWRYNDSBMXB"), before);
    EXPECT_EQ(manager().Current().Summaries()->GetCount(), 1);
  };

  {
    test::FileSizeLimit limit(1024);
    EXPECT_EQ(manager().SaveSummaryItems(batch.get(), kSaveInsert, nullptr), -1);
  }
  expectNothingSaved("disk I/O error");

  ASSERT_TRUE(other->Exec("BEGIN IMMEDIATE"));
  EXPECT_EQ(manager().SaveSummaryItems(batch.get(), kSaveInsert, nullptr), -1);
  expectNothingSaved("database is locked");
  EXPECT_NE(LogText(dir_ / "work/kq.log").find("开始数据库事务失败：database is locked"), std::string::npos);
  ASSERT_TRUE(other->Exec("ROLLBACK"));

  ASSERT_EQ(manager().SaveSummaryItems(batch.get(), kSaveInsert, nullptr), 0);
  EXPECT_EQ(ReportText(), "共处理2条记录：成功2条。");
  EXPECT_EQ(Count("SELECT COUNT(*) FROM JWRYNDSBMXB"), 39);
  EXPECT_EQ(manager().Current().Summaries()->GetCount(), 3);
}

}  // namespace
}  // namespace kq::test
