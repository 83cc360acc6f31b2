// A row copied into an object through the host's row in place (IDBRowView)
// and the typed stores gives the object the copy cell by cell gives: every
// property kind, null and empty cells, texts in numeric columns, numbers out
// of range, and the same message where a cell does not convert.
#include <gtest/gtest.h>

#include <algorithm>

#include "cell_by_cell_query.h"
#include "host_fixture.h"
#include "host/sqlite_query.h"
#include "host/tax_item.h"
#include "kq/base/query_columns.h"

namespace kq::test {
namespace {

// A record with a property of each kind that a loader fills.
class Sample : public BusinessObjectImpl<IBusinessObject> {
 public:
  Sample() : BusinessObjectImpl(ClassProps()) {}
  static const PropList& ClassProps() {
    static const PropList list = BuildProps<Sample>(&TBusinessObject::ClassProps(), [](auto& b) {
      b.Int("I", &Sample::i)
          .Int64("L", &Sample::l)
          .Text("S", &Sample::s)
          .Text("C", &Sample::c, &Sample::Changing)
          .Float("F", &Sample::f)
          .Amount("A", &Sample::a)
          .Date("D", &Sample::d)
          .Bool("B", &Sample::b)
          .Tristate("T", &Sample::t);
    });
    return list;
  }
  std::string ClassName() const override { return "Sample"; }
  void Changing() { ++changes; }

  int32_t i = 7;
  int64_t l = 7;
  std::string s = "x";
  CompactText c = "x";
  double f = 7;
  Currency a = Currency::FromInt(7);
  DateTime d;
  bool b = true;
  int32_t t = 1;
  int changes = 0;
};

std::string Dump(const Sample& o) {
  std::string text;
  for (int32_t p = 0; p < o.PropCount(); ++p) text += o.PropName(p) + "=" + o.PropText(p) + ";";
  return text + "changes=" + std::to_string(o.changes);
}

using RowView = HostTest;

TEST_F(RowView, TheRowInPlaceGivesWhatTheCellByCellCopyGives) {
  ASSERT_TRUE(parts().db->Exec("CREATE TABLE R (N INTEGER, I, L, S, C, F, A, D, B, T, X)"));
  // Each row a case; N orders them, X has no property.
  const char* rows[] = {
      "1, 12, 34, 'text', 'x', 1.5, 1234.5678, '2024-02-29', 1, 'ALL', 'no property'",
      "2, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL",  // null cells
      "3, '', '', '', '', '', '', '', '', '', ''",                     // empty texts
      "4, '42', '43', 5, 6.25, '2.5', '99.125', '2024-01-02', '0', 'YES', 1",  // texts in numeric columns
      "5, 2147483647, 9000000000, 'a''b', 'changed', 3, 922337203685477, '2024-03-01', 0, 'NO', 2.5",
      "6, -2147483648, -1, '中文', 'x', -0.00005, 0.00005, '2024-01-02', 2, 'YES', NULL",  // ties
      "7, 2.5, 2.5, X'41', X'42', 0.1, 0.1, NULL, 1, 'ALL', X'00'",  // reals in integer columns, blobs
  };
  for (const char* values : rows) ASSERT_TRUE(parts().db->Exec(std::string("INSERT INTO R VALUES (") + values + ")"));
  // Cells that do not convert: the same message either way.
  const char* failing[] = {"8, 1, 1, 's', 'x', 1, 'abc', NULL, 1, 'ALL', 1",
                           "9, 1, 1, 's', 'x', 1, 1e300, NULL, 1, 'ALL', 1",
                           "10, 'abc', 1, 's', 'x', 1, 1, NULL, 1, 'ALL', 1",
                           "11, 2147483648, 1, 's', 'x', 1, 1, NULL, 1, 'ALL', 1",
                           "12, 1, 1, 's', 'x', 1, 1, 45000.5, 1, 'ALL', 1",
                           "13, 1, 1, 's', 'x', 1, 1, NULL, 1, -1, 1"};
  for (const char* values : failing)
    ASSERT_TRUE(parts().db->Exec(std::string("INSERT INTO R VALUES (") + values + ")"));

  // Each query's rows, read as the loaders read them (the whole row, or
  // column by column with each cell's text); forward and buffered.
  const auto read = [&](Ref<IDBQuery> query, bool forward, bool unlessEmpty, bool byColumn = false) {
    const std::string sql = "SELECT * FROM R ORDER BY N";
    if (forward) EXPECT_TRUE(QueryRef<IDBForwardQuery>(query)->OpenForward(sql));
    else EXPECT_TRUE(query->OpenSQL(sql));
    QueryColumns columns(*query, Sample::ClassProps());
    std::string text;
    for (; !query->Eof(); query->Next()) {
      Sample o;
      try {
        if (byColumn) {
          for (int32_t c = 0; c < columns.Count(); ++c) {
            EXPECT_EQ(columns.Text(c, columns.CurrentRow()), columns.Text(c)) << c;
            if (columns.PropertyOf(c) >= 0) columns.Write(o, c, columns.PropertyOf(c));
          }
        } else {
          columns.WriteRow(o, unlessEmpty);
        }
        text += Dump(o) + "\n";
      } catch (const std::exception& e) {
        text += std::string("raised ") + e.what() + "\n";
      }
    }
    return text;
  };
  Ref<host::SqliteDB> db = parts().db;
  for (bool forward : {true, false}) {
    for (bool unlessEmpty : {false, true}) {
      Ref<IDBQuery> inPlace = db->NewQuery();
      ASSERT_TRUE(QueryRef<IDBRowView>(inPlace));
      const std::string typed = read(inPlace, forward, unlessEmpty);
      const std::string general = read(MakeRef<CellByCellQuery>(db), forward, unlessEmpty);
      EXPECT_EQ(typed, general) << "forward " << forward << " unlessEmpty " << unlessEmpty;
      if (!unlessEmpty) {
        EXPECT_EQ(read(db->NewQuery(), forward, false, true), general) << "by column, forward " << forward;
        EXPECT_EQ(read(MakeRef<CellByCellQuery>(db), forward, false, true), general) << "by column, forward " << forward;
      }
      // Every case was read; the first row whole, the failures each raised.
      EXPECT_EQ(std::count(typed.begin(), typed.end(), '\n'), 13);
      EXPECT_NE(typed.find("I=12;L=34;S=text;C=x;F=1.50;A=1234.57;D=2024-02-29;B=1;T=ALL;changes=0\n"),
                std::string::npos)
          << typed;
      size_t raised = 0;
      for (size_t at = typed.find("raised"); at != std::string::npos; at = typed.find("raised", at + 1)) ++raised;
      EXPECT_GE(raised, 6u) << typed;
    }
  }
}

TEST_F(RowView, ThePlaceOfTheRowMovesWithTheQueryAndEndsPastTheLast) {
  ASSERT_TRUE(parts().db->Exec("CREATE TABLE R (A INTEGER, B TEXT, C REAL)"));
  ASSERT_TRUE(parts().db->Exec("INSERT INTO R VALUES (1, 'one', 1.25), (2, NULL, 2.5)"));
  for (bool forward : {true, false}) {
    Ref<IDBQuery> query = parts().db->NewQuery();
    const std::string sql = "SELECT A, B, C FROM R ORDER BY A";
    if (forward) ASSERT_TRUE(QueryRef<IDBForwardQuery>(query)->OpenForward(sql));
    else ASSERT_TRUE(query->OpenSQL(sql));
    Ref<IDBRowView> view = QueryRef<IDBRowView>(query);
    ASSERT_TRUE(view);
    const DBViewCell* row = view->CurrentRow();
    ASSERT_TRUE(row);
    EXPECT_EQ(row[0].kind, IDBRowCells::kInteger);
    EXPECT_EQ(row[0].integer, 1);
    EXPECT_TRUE(row[0].hasAmount);
    EXPECT_EQ(row[0].amount, Currency::FromInt(1));
    EXPECT_EQ(row[1].kind, IDBRowCells::kText);
    EXPECT_EQ(std::string(row[1].text, row[1].size), "one");
    EXPECT_FALSE(row[1].hasAmount);
    EXPECT_EQ(row[2].amount, Currency::FromRaw(12500));
    // A field taken on the way keeps its row.
    Ref<IDBFields> first = query->Fields();
    query->Next();
    row = view->CurrentRow();
    ASSERT_TRUE(row);
    EXPECT_EQ(row[0].integer, 2);
    EXPECT_EQ(row[1].kind, IDBRowCells::kNull);
    EXPECT_EQ(row[2].amount, Currency::FromRaw(25000));
    EXPECT_EQ(QueryRef<IDBRowCells>(query)->CellText(1), "");
    EXPECT_EQ(first->FieldByIndex(1)->AsString(), "one");
    query->Next();
    EXPECT_TRUE(query->Eof());
    EXPECT_EQ(view->CurrentRow(), nullptr);
  }
}

// The prior returns are loaded by the hundred thousand: each amount and
// text of a return item has a typed store (slot properties included), and
// each amount a typed read for the rows copied from it.
TEST(TypedStores, EveryAmountAndTextOfAReturnItemHasOne) {
  const PropList& props = host::TTaxItem::ClassProps();
  std::string missing;
  for (int32_t p = 0; p < props.Count(); ++p) {
    const PropDescriptor& d = props[p];
    if (!d.writable || !d.set) continue;
    if ((d.kind == PropKind::Currency && (!d.setAmount || !d.getAmount)) ||
        (d.kind == PropKind::Text && !d.setText) || (d.kind == PropKind::Integer && !d.setInteger))
      missing += d.name + " ";
  }
  EXPECT_EQ(missing, "");
}

}  // namespace
}  // namespace kq::test
