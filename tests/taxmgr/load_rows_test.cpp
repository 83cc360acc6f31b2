// The loaders read their statements forward, one row at a time: the same
// summaries, rows and progress steps as a host whose query holds every row,
// a host without forward reading still loads, and a read that fails midway
// fails the load and leaves the caches as they were.
#include <sqlite3.h>

#include "host/sqlite_db.h"
#include "host/sqlite_query.h"
#include "tests/taxmgr/steps_view.h"
#include "tests/taxmgr/tax_manager_fixture.h"

namespace kq::test {
namespace {

// The query of a host that offers neither forward reading nor the cells of
// a row, one by one or in place: the reference host's query answering only
// for IDBQuery.
class BareQuery : public host::SqliteQuery {
 public:
  using SqliteQuery::SqliteQuery;
  HResult QueryInterface(const Guid& iid, void** out) override {
    if (iid == IDBForwardQuery::IID || iid == IDBRowCells::IID || iid == IDBRowView::IID) {
      if (out) *out = nullptr;
      return kNoInterface;
    }
    return SqliteQuery::QueryInterface(iid, out);
  }
};

class BareQueryDB : public host::SqliteDB {
 public:
  using SqliteDB::SqliteDB;
  Ref<IDBQuery> NewQuery() override { return MakeRef<BareQuery>(Ref<SqliteDB>(this)); }
};

std::string Props(IBusinessObject* object) {
  std::string text;
  for (int32_t p = 0; p < object->GetPropCount(); ++p)
    text += object->GetPropName(p) + "=" + object->GetPropText(p) + ";";
  return text;
}

// Everything a load gave: each summary with its taxpayer, flags, prior data
// and rows, in order.
std::string Dump(IJWRYNDSBTaxSummaryItems* summaries) {
  std::string text;
  for (int32_t i = 0; summaries && i < summaries->GetCount(); ++i) {
    Ref<IJWRYNDSBTaxSummaryItem> s = summaries->GetSummary(i);
    Ref<INsrItem> taxpayer = s->GetTaxpayer();
    text += "summary " + Props(s.get()) + " taxpayer=" + (taxpayer ? taxpayer->NSRID() : "-") +
            " declared=" + std::to_string(s->GetIsDeclared()) + " wages=" +
            std::to_string(s->GetWageItems()->GetCount()) + " bonus=" + (s->GetBonusItem() ? "1" : "0") + "\n";
    Ref<IJWRYNDSBTaxDetailItems> rows = s->GetDetailItems();
    for (int32_t r = 0; r < rows->GetCount(); ++r) {
      Ref<IJWRYNDSBTaxDetailItem> row = rows->GetDetail(r);
      text += "  row " + Props(row.get()) + " temp=" + std::to_string(row->GetIsTemp()) + "\n";
    }
  }
  return text;
}

std::string Dump(IJWRYNDSBTaxDetailItems* rows) {
  std::string text;
  for (int32_t r = 0; rows && r < rows->GetCount(); ++r) text += Props(rows->GetDetail(r).get()) + "\n";
  return text;
}

class LoadRows : public TaxManagerTest {
 protected:
  void SetUp() override {
    TaxManagerTest::SetUp();
    ImportStandardCast();
    Generate({"N001", "N002", "N004"});
    NewManager();
  }

  // From now on the host's queries offer no forward reading: a connection
  // of its own to the same file.
  void WithoutForwardReading() {
    sqlite3* handle = nullptr;
    const std::string path = parts().db->path();
    ASSERT_EQ(sqlite3_open_v2(path.c_str(), &handle, SQLITE_OPEN_READWRITE, nullptr), SQLITE_OK);
    parts().db = MakeRef<BareQueryDB>(handle, path);
    ASSERT_FALSE(QueryRef<IDBForwardQuery>(parts().db->NewQuery()));
  }

  Ref<IJWRYNDSBQueryCondition> ByName(const std::string& xm) {
    Ref<IJWRYNDSBQueryCondition> c = manager().NewQueryCondition();
    c->SetXM(xm);
    return c;
  }

  // Every load with and without a condition, in both forms, with what it
  // showed; the caches after the unfiltered ones.
  std::string EveryLoad() {
    std::string text;
    for (bool newer : {false, true}) {
      for (bool filtered : {false, true}) {
        NewManager();
        Ref<IJWRYNDSBQueryCondition> condition = filtered ? ByName("Alice") : nullptr;
        Ref<StepsView> view = MakeRef<StepsView>();
        Ref<IJWRYNDSBTaxSummaryItems> summaries;
        const int32_t r = newer ? manager().LoadSummaryObjectsNew(summaries, condition.get(), view.get())
                                : manager().LoadSummaryObjects(summaries, condition.get(), view.get());
        EXPECT_EQ(r, 0) << ErrorMessage();
        EXPECT_EQ(summaries->GetCount(), filtered ? 1 : 3);
        text += "load newer=" + std::to_string(newer) + " filtered=" + std::to_string(filtered) + "\n" +
                Dump(summaries.get()) + view->steps;
        if (!filtered) text += "cached rows\n" + Dump(manager().Current().Details().get());
      }
    }
    Ref<StepsView> view = MakeRef<StepsView>();
    Ref<IJWRYNDSBTaxDetailItems> details;
    EXPECT_EQ(manager().LoadDetailObjects(details, nullptr, view.get()), 0) << ErrorMessage();
    return text + "details\n" + Dump(details.get()) + view->steps;
  }
};

TEST_F(LoadRows, ForwardTheLoadsGiveWhatAHostWithoutForwardReadingGives) {
  const std::string forward = EveryLoad();
  // The steps count the rows read forward: three summaries, 39 rows.
  EXPECT_NE(forward.find("max 3\n正在加载数据[1/3]\npos 1\n"), std::string::npos);
  EXPECT_NE(forward.find("正在加载数据[3/3]\npos 3\n"), std::string::npos);
  EXPECT_NE(forward.find("max 39\n"), std::string::npos);
  EXPECT_NE(forward.find("正在加载数据[39/39]\npos 39\n"), std::string::npos);
  EXPECT_NE(forward.find("正在加载数据[1/1]\npos 1\n"), std::string::npos);  // Alice alone

  WithoutForwardReading();
  const std::string buffered = EveryLoad();
  EXPECT_EQ(forward, buffered);
}

TEST_F(LoadRows, AReadThatFailsMidwayFailsTheLoadAndLeavesTheCaches) {
  Ref<IJWRYNDSBTaxSummaryItems> cached = LoadDefault();
  ASSERT_EQ(cached->GetCount(), 3);
  const Ref<IJWRYNDSBTaxDetailItems> details = manager().Current().Details();
  const Ref<ITaxItems> wage = manager().Current().PriorWage();
  const std::string before = Dump(cached.get());

  // A table behind a view whose last row cannot be computed: SQLite fails
  // on that step, after the rows before it were read.
  const auto breakLastRow = [&](const std::string& table) {
    Sql("ALTER TABLE " + table + " RENAME TO STORED_ROWS");
    Sql("CREATE VIEW " + table +
        " AS SELECT *, abs(CASE WHEN rowid = (SELECT MAX(rowid) FROM STORED_ROWS) THEN -9223372036854775807 - 1 "
        "ELSE 0 END) AS BROKEN FROM STORED_ROWS");
  };
  const auto mend = [&](const std::string& table) {
    Sql("DROP VIEW " + table);
    Sql("ALTER TABLE STORED_ROWS RENAME TO " + table);
  };

  for (const std::string table : {"JWRYNDSBMXB", "JWRYNDSBHZB"}) {
    SCOPED_TRACE(table);
    breakLastRow(table);
    for (bool newer : {false, true}) {
      for (bool shown : {false, true}) {
        Ref<StepsView> view = MakeRef<StepsView>();
        Ref<IJWRYNDSBTaxSummaryItems> loaded;
        manager().LastError()->ClearError();
        const int32_t r = newer ? manager().LoadSummaryObjectsNew(loaded, nullptr, shown ? view.get() : nullptr)
                                : manager().LoadSummaryObjects(loaded, nullptr, shown ? view.get() : nullptr);
        EXPECT_EQ(r, -1);
        EXPECT_EQ(ErrorCode(), kErrDatabase);
        EXPECT_EQ(ErrorMessage(), kMsgDatabase);
        if (shown) {
          EXPECT_EQ(view->steps.substr(view->steps.size() - 4), "end\n");
        }
        // Nothing of the failed load reached the caches.
        EXPECT_EQ(manager().Current().Summaries().get(), cached.get());
        EXPECT_EQ(manager().Current().Details().get(), details.get());
        EXPECT_EQ(manager().Current().PriorWage().get(), wage.get());
        EXPECT_EQ(Dump(manager().Current().Summaries().get()), before);
      }
    }
    if (table == "JWRYNDSBMXB") {
      Ref<IJWRYNDSBTaxDetailItems> rows;
      EXPECT_EQ(manager().LoadDetailObjects(rows, nullptr, nullptr), -1);
      EXPECT_EQ(ErrorCode(), kErrDatabase);
      // A stored summary whose rows cannot all be read is no answer.
      const std::string last = Rows("SELECT HZID FROM STORED_ROWS ORDER BY rowid DESC LIMIT 1").rows[0][0].text;
      const std::string nsrid =
          Rows("SELECT NSRID FROM JWRYNDSBHZB WHERE WYID = '" + last + "'").rows[0][0].text;
      EXPECT_FALSE(manager().GenerateTempItem(Taxpayer(nsrid).get(), "201403", "1", "2013"));
      EXPECT_EQ(ErrorCode(), kErrBusiness);
      EXPECT_EQ(ErrorMessage(), "未查询到对应的明细数据。");
    }
    mend(table);
  }
  // Mended, the same load gives what it gave before.
  EXPECT_EQ(Dump(LoadDefault().get()), before);
}

}  // namespace
}  // namespace kq::test
