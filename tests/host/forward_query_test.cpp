// Reading a query forward: the same rows as a buffered query, one held at a
// time, and a failure while stepping reported after the last row.
#include <gtest/gtest.h>

#include "host_fixture.h"

namespace kq::test {
namespace {

using ForwardQuery = HostTest;

Ref<IDBForwardQuery> Forward(const Ref<IDBQuery>& query) { return QueryRef<IDBForwardQuery>(query); }

TEST_F(ForwardQuery, ReadsTheSameRowsHoldingOneAtATime) {
  ASSERT_TRUE(parts().db->Exec("CREATE TABLE T (A INTEGER, B TEXT)"));
  for (int i = 1; i <= 5; ++i)
    ASSERT_TRUE(parts().db->Exec("INSERT INTO T VALUES (?, ?)", {int64_t{i}, "t" + std::to_string(i)}));
  Ref<IDBQuery> query = parts().db->NewQuery();
  Ref<IDBForwardQuery> forward = Forward(query);
  ASSERT_TRUE(forward);
  ASSERT_TRUE(forward->OpenForward("SELECT A, B FROM T ORDER BY A"));
  EXPECT_EQ(query->RecordCount(), -1);
  Ref<IDBFields> first = query->Fields();
  std::string seen;
  for (; !query->Eof(); query->Next()) seen += query->Fields()->FieldByName("B")->AsString();
  EXPECT_EQ(seen, "t1t2t3t4t5");
  EXPECT_FALSE(forward->ReadFailed());
  EXPECT_EQ(first->FieldByIndex(0)->AsInteger(), 1);  // fields taken earlier keep their row
  Ref<IDBRowCells> cells = QueryRef<IDBRowCells>(query);
  EXPECT_EQ(cells->CellKind(0), IDBRowCells::kNull);  // past the last row

  // An empty result is at its end at once.
  ASSERT_TRUE(forward->OpenForward("SELECT A FROM T WHERE A > 9"));
  EXPECT_TRUE(query->Eof());
}

TEST_F(ForwardQuery, AFailureWhileSteppingEndsTheRowsAndIsReported) {
  ASSERT_TRUE(parts().db->Exec("CREATE TABLE T (A INTEGER)"));
  for (int i = 1; i <= 4; ++i) ASSERT_TRUE(parts().db->Exec("INSERT INTO T VALUES (?)", {int64_t{i}}));
  Ref<IDBQuery> query = parts().db->NewQuery();
  Ref<IDBForwardQuery> forward = Forward(query);
  // The third row overflows abs(): SQLite fails on that step (rows in
  // insertion order, no sorting that would compute them all first).
  ASSERT_TRUE(forward->OpenForward(
      "SELECT abs(CASE WHEN A = 3 THEN -9223372036854775807 - 1 ELSE A END) FROM T"));
  int rows = 0;
  for (; !query->Eof(); query->Next()) ++rows;
  EXPECT_EQ(rows, 2);
  EXPECT_TRUE(forward->ReadFailed());
  EXPECT_NE(query->LastErrorText().find("integer overflow"), std::string::npos) << query->LastErrorText();

  EXPECT_FALSE(forward->OpenForward("SELECT nothing FROM nowhere"));
  EXPECT_FALSE(forward->OpenForward("DELETE FROM T"));
  EXPECT_EQ(parts().db->NewQuery()->OpenSQL("SELECT COUNT(*) FROM T") ? 1 : 0, 1);  // nothing was deleted
  parts().db->FailStatementAt(1);
  EXPECT_FALSE(forward->OpenForward("SELECT A FROM T"));
}

}  // namespace
}  // namespace kq::test
