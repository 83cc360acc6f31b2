// Register rows read into taxpayers by the taxpayer's own stores give the
// taxpayers that the general row copy gives: every column, null and empty
// cells, dates, flags of other values and kinds, texts in numeric columns
// and numbers in text columns, integers at the ends of their range, long
// texts, blobs, and the same message where a cell does not convert.
#include <gtest/gtest.h>

#include <functional>

#include "cell_by_cell_query.h"
#include "host/db_rows.h"
#include "host/nsr_item.h"
#include "host/nsr_item_reader.h"
#include "host_fixture.h"

namespace kq::test {
namespace {

// Every property of the taxpayer, stored as text, and what it tells the
// settlement.
std::string Dump(host::TNsrItem& item) {
  std::string text;
  for (int32_t p = 0; p < item.PropCount(); ++p) text += item.PropName(p) + "=" + host::StoredText(item, p) + ";";
  return text + "Id()=" + std::string(item.Id()) + ";Qualifies()=" + (item.Qualifies() ? "1" : "0");
}

// The SQL literal a case gives the column of property p of kind k (I
// integer, F flag, D date, T text).
using Literal = std::function<std::string(int32_t p, char k)>;

struct Case {
  const char* what;
  Literal value;
};

using NsrItemReaderTest = HostTest;

TEST_F(NsrItemReaderTest, TheTaxpayersStoresGiveWhatTheGeneralCopyGives) {
  const PropList& props = host::TNsrItem::ClassProps();
  std::string create = "CREATE TABLE R (N INTEGER";
  std::string kinds;
  for (int32_t p = 0; p < props.Count(); ++p) {
    create += ", " + props[p].name;
    kinds += props[p].kind == PropKind::Integer   ? 'I'
             : props[p].kind == PropKind::Boolean ? 'F'
             : props[p].kind == PropKind::Date    ? 'D'
                                                  : 'T';
  }
  ASSERT_TRUE(parts().db->Exec(create + ", X)"));
  const auto n = [](int32_t p) { return std::to_string(p); };
  const std::string longText = "'" + std::string(200, 'L') + "'";
  const Case cases[] = {
      {"each column its own value, no date",
       [&](int32_t p, char k) {
         return k == 'I' ? n(p) : k == 'F' ? n(p % 2) : k == 'D' ? "''" : "'T" + n(p) + "'";
       }},
      {"the same with every flag the other way",
       [&](int32_t p, char k) {
         return k == 'I' ? n(p + 1) : k == 'F' ? n(1 - p % 2) : k == 'D' ? "NULL" : "'U" + n(p) + "'";
       }},
      {"null cells", [](int32_t, char) { return "NULL"; }},
      {"empty texts", [](int32_t, char) { return "''"; }},
      {"a date", [&](int32_t p, char k) { return k == 'D' ? "'2013-05-06'" : k == 'T' ? "'t'" : n(p % 2); }},
      {"long texts and texts of more bytes",
       [&](int32_t p, char k) { return k == 'T' ? (p % 2 ? longText : "'中文'") : k == 'D' ? "''" : "1"; }},
      {"the ends of the integer range",
       [&](int32_t p, char k) {
         return k == 'I' ? std::string(p % 2 ? "2147483647" : "-2147483648") : k == 'T' ? "''" : "0";
       }},
      {"flags as texts", [](int32_t, char k) { return k == 'F' ? "'TRUE'" : k == 'T' ? "'x'" : "0"; }},
      {"flags of other numbers", [](int32_t, char k) { return k == 'F' ? "2" : k == 'T' ? "'x'" : "0"; }},
      {"flags as reals", [](int32_t, char k) { return k == 'F' ? "1.0" : k == 'T' ? "'x'" : "0"; }},
      {"texts in numeric columns, numbers in text columns",
       [&](int32_t p, char k) { return k == 'T' ? n(p) : k == 'D' ? "41000" : "'" + n(p % 2) + "'"; }},
      {"blobs", [](int32_t, char) { return "X'41'"; }},
      {"an integer beyond 32 bits", [](int32_t, char k) { return k == 'I' ? "2147483648" : "NULL"; }},
      {"a text that is no integer", [](int32_t, char k) { return k == 'I' ? "'abc'" : "NULL"; }},
      {"a text that is no date", [](int32_t, char k) { return k == 'D' ? "'abc'" : "NULL"; }},
  };
  int32_t row = 0;
  for (const Case& c : cases) {
    std::string insert = "INSERT INTO R VALUES (" + std::to_string(++row);
    for (int32_t p = 0; p < props.Count(); ++p) insert += ", " + c.value(p, kinds[static_cast<size_t>(p)]);
    ASSERT_TRUE(parts().db->Exec(insert + ", 'no property')")) << c.what;
  }

  // Each row into a fresh taxpayer, or into the one taxpayer of every row
  // (reuse), or the message it raised.
  using Fill = std::function<void(IDBQuery&, host::TNsrItem&)>;
  const auto read = [&](Ref<IDBQuery> query, bool forward, bool reuse, const char* columns, const Fill& fill) {
    return ReadEachRow<host::TNsrItem>(
        query, forward, reuse, columns, [] { return MakeRef<host::TNsrItem>(); },
        {{"XM", "pre"}, {"GJ", "156"}, {"ZTBH", "3"}, {"ECSBBZ", "0"}, {"LHSJ", "2012-01-02"}},
        fill, [](host::TNsrItem& item) { return Dump(item); });
  };
  Ref<host::SqliteDB> db = parts().db;
  struct Mode {
    bool forward, reuse;
    const char* columns;
  };
  for (const auto& [forward, reuse, columns] :
       {Mode{true, false, "*"}, {false, false, "*"}, {true, true, "*"}, {true, true, "N, NSRID, ZZHM, SFWJRY, LHSJ, X"}}) {
    std::optional<host::NsrItemReader> stores;
    const std::vector<std::string> got =
        read(db->NewQuery(), forward, reuse, columns, [&](IDBQuery& q, host::TNsrItem& item) {
          if (!stores) stores.emplace(q);
          stores->Fill(item);
        });
    std::optional<host::RowReader> general;
    const std::vector<std::string> want =
        read(MakeRef<CellByCellQuery>(db), forward, reuse, columns, [&](IDBQuery& q, host::TNsrItem& item) {
          if (!general) general.emplace(q, host::TNsrItem::ClassProps());
          general->Fill(item);
        });
    ASSERT_EQ(got.size(), std::size(cases));
    ASSERT_EQ(want.size(), std::size(cases));
    for (size_t i = 0; i < got.size(); ++i)
      EXPECT_EQ(got[i], want[i]) << cases[i].what << " forward " << forward << " reuse " << reuse << " " << columns;
    if (reuse) continue;
    // The cases do what they say: the first rows are read whole, a date
    // and long texts are kept, the failing ones raise.
    EXPECT_EQ(got[0].rfind("KJYWRID=0;NSRID=T1;XM=T2;ZZLX=T3;ZZHM=T4;GJ=T5;LHSJ=;NSRSBH=T7;ZTBH=8;SFWJRY=1;ECSBBZ=0;", 0),
              0u)
        << got[0];
    EXPECT_NE(got[1].find("SFWJRY=0;ECSBBZ=1;"), std::string::npos) << got[1];
    EXPECT_NE(got[4].find("LHSJ=2013-05-06;"), std::string::npos) << got[4];
    EXPECT_NE(got[5].find(std::string(200, 'L')), std::string::npos) << got[5];
    for (size_t i = std::size(cases) - 3; i < got.size(); ++i)
      EXPECT_EQ(got[i].rfind("raised ", 0), 0u) << cases[i].what << ": " << got[i];
  }
}

}  // namespace
}  // namespace kq::test
