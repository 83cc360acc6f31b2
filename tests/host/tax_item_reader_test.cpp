// Return rows read into return items by the item's own stores give the items
// that the general row copy gives: every column of the item, null and empty
// cells, texts in numeric columns and numbers in text columns, amounts of
// four and eight bytes and at the ends of their range, ties, blobs, and the
// same message where a cell does not convert.
#include <gtest/gtest.h>

#include <functional>

#include "cell_by_cell_query.h"
#include "host/db_rows.h"
#include "host/tax_item.h"
#include "host/tax_item_reader.h"
#include "host_fixture.h"

namespace kq::test {
namespace {

// Every property of the item, stored as text, with its month and key.
std::string Dump(host::TTaxItem& item) {
  std::string text;
  for (int32_t p = 0; p < item.PropCount(); ++p) text += item.PropName(p) + "=" + host::StoredText(item, p) + ";";
  std::string key;
  item.AppendKey(key);
  return text + "SDYF()=" + item.SDYF() + ";key=" + key;
}

// The SQL literal a case gives the column of property p of kind k (I
// integer, T text, M the month, C amount).
using Literal = std::function<std::string(int32_t p, char k)>;

struct Case {
  const char* what;
  Literal value;
};

using TaxItemReaderTest = HostTest;

TEST_F(TaxItemReaderTest, TheItemsStoresGiveWhatTheGeneralCopyGives) {
  const PropList& props = host::TTaxItem::ClassProps();
  // Untyped columns of the item's names, and one of no property.
  std::string create = "CREATE TABLE R (N INTEGER";
  std::string kinds;
  for (int32_t p = 0; p < props.Count(); ++p) {
    create += ", " + props[p].name;
    kinds += props[p].kind == PropKind::Currency ? 'C'
             : props[p].kind == PropKind::Integer ? 'I'
             : props[p].name == "SDYF"            ? 'M'
                                                  : 'T';
  }
  ASSERT_TRUE(parts().db->Exec(create + ", X)"));
  const auto n = [](int32_t p) { return std::to_string(p); };
  const Case cases[] = {
      {"each column its own value",
       [&](int32_t p, char k) {
         return k == 'I' ? n(p) : k == 'T' ? "'T" + n(p) + "'" : k == 'M' ? "'201402'" : n(p) + ".0625";
       }},
      {"null cells", [](int32_t, char) { return "NULL"; }},
      {"empty texts", [](int32_t, char) { return "''"; }},
      {"texts in numeric columns, numbers in text columns",
       [&](int32_t p, char k) {
         return k == 'I' ? "'" + n(p) + "'" : k == 'T' ? n(p) : k == 'M' ? "201403" : "'" + n(p) + ".5'";
       }},
      {"the ends of the ranges",
       [&](int32_t p, char k) {
         if (k == 'I') return std::string(p % 2 ? "2147483647" : "-2147483648");
         if (k == 'T' || k == 'M') return std::string("2.5");
         const char* amounts[] = {"922337203685477", "-922337203685477", "214748.3647", "214748.3648",
                                  "-214748.3648", "-214748.3649", "1e8", "99999999.99995"};
         return std::string(amounts[p % 8]);
       }},
      {"ties, zeros of both signs, reals in integer columns",
       [&](int32_t p, char k) {
         if (k == 'I') return std::string("2.5");
         if (k == 'T' || k == 'M') return std::string("'中文'");
         const char* amounts[] = {"0.00005", "-0.00005", "-0.0", "0.0", "0.00015", "1e-5", "0", "-1"};
         return std::string(amounts[p % 8]);
       }},
      {"plain cells at the ends of the ranges, a month of other digits",
       [&](int32_t p, char k) {
         if (k == 'I') return std::string(p % 2 ? "2147483647" : "-2147483648");
         if (k == 'T') return std::string(p % 2 ? "''" : "'中文 and more than fifteen bytes'");
         if (k == 'M') return std::string("'2014-3'");
         const char* amounts[] = {"922337203685477", "-922337203685477", "214748.3647", "214748.3648",
                                  "0.00005", "-0.0", "0", "-1"};
         return std::string(amounts[p % 8]);
       }},
      {"plain cells, every amount 0", [](int32_t, char k) {
         return std::string(k == 'I' ? "7" : k == 'T' ? "'t'" : k == 'M' ? "'201312'" : "0.0");
       }},
      {"blobs", [](int32_t, char) { return "X'41'"; }},
      {"a text that is no amount", [](int32_t, char k) { return k == 'C' ? "'abc'" : "NULL"; }},
      {"an amount out of range", [](int32_t, char k) { return k == 'C' ? "1e300" : "NULL"; }},
      {"an integer beyond 32 bits", [](int32_t, char k) { return k == 'I' ? "2147483648" : "NULL"; }},
      {"a text that is no integer", [](int32_t, char k) { return k == 'I' ? "'abc'" : "NULL"; }},
  };
  int32_t row = 0;
  for (const Case& c : cases) {
    std::string insert = "INSERT INTO R VALUES (" + std::to_string(++row);
    for (int32_t p = 0; p < props.Count(); ++p) insert += ", " + c.value(p, kinds[static_cast<size_t>(p)]);
    ASSERT_TRUE(parts().db->Exec(insert + ", 'no property')")) << c.what;
  }

  // Each row into a fresh item, or into the one item of every row (reuse),
  // or the message it raised.
  using Fill = std::function<void(IDBQuery&, host::TTaxItem&)>;
  const auto read = [&](Ref<IDBQuery> query, bool forward, bool reuse, const char* columns, const Fill& fill) {
    return ReadEachRow<host::TTaxItem>(
        query, forward, reuse, columns, [] { return MakeRef<host::TTaxItem>(false); },
        {{"SDXM", "0103"}, {"YXLZJZBL", "9"}, {"SRE", "5"}, {"MSSD", "7"}, {"SDYF", "2012-1"}, {"SYGS", "1"}},
        fill, [](host::TTaxItem& item) { return Dump(item); });
  };
  Ref<host::SqliteDB> db = parts().db;
  struct Mode {
    bool forward, reuse;
    const char* columns;
  };
  for (const auto& [forward, reuse, columns] :
       {Mode{true, false, "*"}, {false, false, "*"}, {true, true, "*"}, {true, true, "N, NSRID, SDYF, SRE, SKFDFS, X"},
        {true, true, "N, SDXM, MSSD, X"}, {true, false, "MSSD, N, SRE, SDYF, X, JNJZTS"}}) {
    std::optional<host::TaxItemReader> stores;
    const std::vector<std::string> got =
        read(db->NewQuery(), forward, reuse, columns, [&](IDBQuery& q, host::TTaxItem& item) {
          if (!stores) stores.emplace(q);
          stores->Fill(item);
        });
    std::optional<host::RowReader> general;
    const std::vector<std::string> want =
        read(MakeRef<CellByCellQuery>(db), forward, reuse, columns, [&](IDBQuery& q, host::TTaxItem& item) {
          if (!general) general.emplace(q, host::TTaxItem::ClassProps());
          general->Fill(item);
        });
    ASSERT_EQ(got.size(), std::size(cases));
    ASSERT_EQ(want.size(), std::size(cases));
    for (size_t i = 0; i < got.size(); ++i)
      EXPECT_EQ(got[i], want[i]) << cases[i].what << " forward " << forward << " reuse " << reuse << " " << columns;
    if (reuse || columns != std::string_view("*")) continue;
    // The cases do what they say: the first row is read whole, the
    // failing ones raise, a null keeps the item's default.
    EXPECT_NE(got[0].find("KJYWRID=0;NSRID=T1;SDYF=201402;SDXM=T3;SRE=4.0625;"), std::string::npos) << got[0];
    EXPECT_NE(got[1].find("SYGS=3;"), std::string::npos) << got[1];
    for (size_t i = std::size(cases) - 4; i < got.size(); ++i)
      EXPECT_EQ(got[i].rfind("raised ", 0), 0u) << cases[i].what << ": " << got[i];
  }
}

}  // namespace
}  // namespace kq::test
