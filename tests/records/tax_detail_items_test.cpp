// The detail collection: the key index, the filter by summary and RetItem.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kq/errors.h"
#include "src/records/tax_detail_item.h"
#include "src/records/tax_detail_items.h"
#include "src/records/tax_keys.h"
#include "tests/records/records_test_support.h"

namespace kq::test {
namespace {

class DetailItems : public testing::Test {
 protected:
  static void SetUpTestSuite() { StartRecordsHost(); }

  static Ref<IJWRYNDSBTaxDetailItem> Row(const char* hzid, const char* sdxm, const char* month) {
    Ref<TJWRYNDSBTaxDetailItem> r = MakeRef<TJWRYNDSBTaxDetailItem>();
    r->SetKJYWRID(1);
    r->SetHZID(hzid);
    r->SetSDXM(sdxm);
    r->SetMXSDYF(month);
    return r;
  }

  Ref<TJWRYNDSBTaxDetailItems> rows = MakeRef<TJWRYNDSBTaxDetailItems>();
};

TEST_F(DetailItems, AddItemIndexesTheKeyPlainAddDoesNot) {
  Ref<IJWRYNDSBTaxDetailItem> a = Row("H", "0101", "201101");
  Ref<IJWRYNDSBTaxDetailItem> b = Row("H", "0101", "201102");
  EXPECT_EQ(rows->Add(a.get()), 0);
  EXPECT_EQ(rows->AddItem(b.get()), 1);
  EXPECT_EQ(rows->IndexOfUniqueID(a->GetUniqueID()), -1);
  EXPECT_EQ(rows->IndexOfUniqueID(b->GetUniqueID()), 1);
  EXPECT_EQ(rows->IndexOfUniqueID("1_h_0101_201102"), -1);  // keys are case-sensitive
  EXPECT_EQ(rows->GetDetail(1).get(), b.get());
  EXPECT_FALSE(rows->GetDetail(2));
}

TEST_F(DetailItems, SameKeyTwiceAnswersTheLastEntered) {
  Ref<IJWRYNDSBTaxDetailItem> first = Row("H", "0103", "201112");
  Ref<IJWRYNDSBTaxDetailItem> second = Row("H", "0103", "201201");  // bonus keys ignore the month
  rows->AddItem(first.get());
  rows->AddItem(Row("H", "0101", "201101").get());
  rows->AddItem(second.get());
  EXPECT_EQ(rows->IndexOfUniqueID("1_H_0103"), 2);
  // Once the last one is gone, the one entered before it answers again.
  rows->Delete(2);
  EXPECT_EQ(rows->IndexOfUniqueID("1_H_0103"), 0);
}

// The index follows every change of the list, so it never names a position
// that holds another row.
TEST_F(DetailItems, IndexFollowsDeleteExchangeSetDetailAndClear) {
  Ref<IJWRYNDSBTaxDetailItem> a = Row("H", "0101", "201101");
  Ref<IJWRYNDSBTaxDetailItem> b = Row("H", "0101", "201102");
  Ref<IJWRYNDSBTaxDetailItem> c = Row("H", "0101", "201103");
  for (auto* r : {a.get(), b.get(), c.get()}) rows->AddItem(r);

  rows->Delete(0);
  EXPECT_EQ(rows->IndexOfUniqueID(a->GetUniqueID()), -1);
  EXPECT_EQ(rows->IndexOfUniqueID(b->GetUniqueID()), 0);
  EXPECT_EQ(rows->IndexOfUniqueID(c->GetUniqueID()), 1);

  rows->Exchange(0, 1);
  EXPECT_EQ(rows->IndexOfUniqueID(b->GetUniqueID()), 1);
  EXPECT_EQ(rows->IndexOfUniqueID(c->GetUniqueID()), 0);

  rows->SetDetail(0, a.get());  // not entered with AddItem
  EXPECT_EQ(rows->IndexOfUniqueID(c->GetUniqueID()), -1);
  EXPECT_EQ(rows->IndexOfUniqueID(a->GetUniqueID()), -1);
  EXPECT_EQ(rows->IndexOfUniqueID(b->GetUniqueID()), 1);

  rows->Clear();
  EXPECT_EQ(rows->GetCount(), 0);
  EXPECT_EQ(rows->IndexOfUniqueID(b->GetUniqueID()), -1);
  rows->AddItem(c.get());
  EXPECT_EQ(rows->IndexOfUniqueID(c->GetUniqueID()), 0);
}

TEST_F(DetailItems, BadIndexesRaiseAndLeaveTheIndex) {
  Ref<IJWRYNDSBTaxDetailItem> a = Row("H", "0101", "201101");
  rows->AddItem(a.get());
  EXPECT_THROW(rows->Delete(1), IndexError);
  EXPECT_THROW(rows->Exchange(0, 3), IndexError);
  EXPECT_THROW(rows->SetDetail(-1, a.get()), IndexError);
  EXPECT_EQ(rows->IndexOfUniqueID(a->GetUniqueID()), 0);
}

// A summary's rows are walked; the search compares the key's fields, so a
// key that differs from a row's in any one part (or in a separator) misses.
TEST_F(DetailItems, KeysThatDifferInOnePartMiss) {
  rows->AddItem(Row("H-1", "0101", "201103").get());
  rows->AddItem(Row("H-1", "0103", "201112").get());
  const struct {
    const char* key;
    int32_t position;
  } cases[] = {
      {"1_H-1_0101_201103", 0},  {"1_H-1_0103", 1},          // as written
      {"2_H-1_0101_201103", -1}, {"11_H-1_0101_201103", -1},  // agent
      {"1_H-2_0101_201103", -1}, {"1_H-1x_0101_201103", -1},  // summary
      {"1_H-1_0102_201103", -1}, {"1_H-1_0101_201104", -1},   // item, month
      {"1_H-1_0101_20110", -1},  {"1_H-1_0101_2011033", -1},  // month length
      {"1_H-1_0101-201103", -1}, {"1-H-1_0101_201103", -1},   // separators
      {"1_H-1_0103_201112", -1}, {"1_H-1_0101", -1},          // bonus keys have no month, wage keys one
      {"", -1},
  };
  for (const auto& c : cases) EXPECT_EQ(rows->IndexOfUniqueID(c.key), c.position) << c.key;
}

// A key entered with AddItem stays the row's key when a field of it changes
// afterwards, by setter, by property or by ClearProps.
TEST_F(DetailItems, AnEnteredRowKeepsItsKey) {
  Ref<IJWRYNDSBTaxDetailItem> a = Row("H", "0101", "201101");
  Ref<IJWRYNDSBTaxDetailItem> b = Row("H", "0101", "201102");
  Ref<IJWRYNDSBTaxDetailItem> c = Row("H", "0103", "201112");
  for (auto* r : {a.get(), b.get(), c.get()}) rows->AddItem(r);
  a->SetMXSDYF("201105");
  b->SetPropTextByName("HZID", "G");
  c->ClearProps();
  EXPECT_EQ(rows->IndexOfUniqueID("1_H_0101_201101"), 0);
  EXPECT_EQ(rows->IndexOfUniqueID("1_H_0101_201102"), 1);
  EXPECT_EQ(rows->IndexOfUniqueID("1_H_0103"), 2);
  EXPECT_EQ(rows->IndexOfUniqueID("1_H_0101_201105"), -1);
  EXPECT_EQ(rows->IndexOfUniqueID("1_G_0101_201102"), -1);
  EXPECT_EQ(b->GetUniqueID(), "1_H_0101_201102");
  EXPECT_EQ(b->GetHZID(), "G");

  // A key read before the change is the one entered.
  Ref<IJWRYNDSBTaxDetailItem> d = Row("H", "0101", "201107");
  EXPECT_EQ(d->GetUniqueID(), "1_H_0101_201107");
  d->SetKJYWRID(2);
  EXPECT_EQ(rows->AddItem(d.get()), 3);
  EXPECT_EQ(rows->IndexOfUniqueID("1_H_0101_201107"), 3);
  EXPECT_EQ(rows->IndexOfUniqueID("2_H_0101_201107"), -1);
}

// A key's hash from its parts is the hash of its text, for keys of any
// length (short ones are hashed from a copy on the stack, long ones from
// their text) and with "_" inside a part.
TEST_F(DetailItems, AKeysHashFromItsPartsIsTheHashOfItsText) {
  const std::string longId(200, 'h');
  const struct {
    int32_t kjywrid;
    std::string hzid, sdxm, month;
    bool wage;
  } cases[] = {
      {1, "6B382A32-9377-456A-83F1-0FF98F6A4D7C", "0101", "201303", true},
      {1, "6B382A32-9377-456A-83F1-0FF98F6A4D7C", "0103", "201312", false},
      {-2147483647 - 1, "H_a", "01_01", "2013_1", true},
      {0, "", "", "", true},
      {7, "", "0103", "", false},
      {12, longId, "0101", "201301", true},
      {12, longId.substr(0, 84), "0101", "201301", true},  // 96 characters in all
      {12, longId.substr(0, 85), "0101", "201301", true},  // 97
  };
  for (const auto& c : cases) {
    const DetailKey key{c.kjywrid, c.hzid, c.sdxm, c.month, c.wage};
    EXPECT_EQ(key.Hash(), DetailKeyHash(key.Text())) << key.Text();
    EXPECT_TRUE(key.Is(key.Text())) << key.Text();
  }
  EXPECT_NE(DetailKeyHash("1_H_0101_201301"), DetailKeyHash("1_H_0101_201302"));
}

// A key's hash made once finds and enters the rows as the key's text does,
// in a summary's collection and in a big one; an entered row keeps its key.
TEST_F(DetailItems, AKeyHashMadeOnceAnswersAsTheKeysText) {
  const std::string stem = "1_H_a_0101_";  // a summary ID may hold "_"
  const int32_t n = 2 * TJWRYNDSBTaxDetailItems::kWalkedUpTo;
  for (int32_t size : {12, n}) {
    Ref<TJWRYNDSBTaxDetailItems> stored = MakeRef<TJWRYNDSBTaxDetailItems>();
    Ref<TJWRYNDSBTaxDetailItems> entered = MakeRef<TJWRYNDSBTaxDetailItems>();
    for (int32_t i = 0; i < size; ++i) stored->AddItem(Row("H_a", "0101", (std::to_string(190001 + i)).c_str()).get());
    for (int32_t i = 0; i < size; ++i) {
      const std::string month = std::to_string(190001 + i);
      const int32_t at = stored->IndexOfKey(stem + month, DetailKeyHash(stem + month));
      ASSERT_EQ(at, stored->IndexOfUniqueID(stem + month)) << month;
      ASSERT_EQ(at, i);
      EXPECT_EQ(stored->FoundRow(at), stored->GetDetail(at).get());
      EXPECT_EQ(stored->IndexOfKey("1_H_0101_a_" + month, DetailKeyHash("1_H_0101_a_" + month)), -1);
      EXPECT_EQ(entered->AddItem(stored->GetDetail(at).get(), DetailKeyHash(stem + month)), i);
    }
    for (int32_t i = 0; i < size; ++i) EXPECT_EQ(entered->IndexOfUniqueID(stem + std::to_string(190001 + i)), i);
    // The key entered stays the row's when a field of it changes.
    entered->GetDetail(0)->SetMXSDYF("209912");
    EXPECT_EQ(entered->IndexOfUniqueID(stem + "190001"), 0);
    EXPECT_EQ(entered->IndexOfUniqueID(stem + "209912"), -1);
  }
}

// Past a summary's size the search uses an index made by the first search;
// every change of the list after it must still give the list's answer.
TEST_F(DetailItems, ABigCollectionAnswersAsTheListAcrossChanges) {
  const int32_t n = 3 * TJWRYNDSBTaxDetailItems::kWalkedUpTo;
  std::vector<Ref<IJWRYNDSBTaxDetailItem>> made;
  auto key = [](int32_t i) { return "1_S" + std::to_string(i / 13) + "_0101_2011" + std::to_string(10 + i % 13); };
  for (int32_t i = 0; i < n; ++i) {
    made.push_back(Row(("S" + std::to_string(i / 13)).c_str(), "0101", ("2011" + std::to_string(10 + i % 13)).c_str()));
    rows->AddItem(made.back().get());
  }
  Ref<IJWRYNDSBTaxDetailItem> plain = Row("P", "0101", "201101");
  rows->Add(plain.get());  // not entered: never found
  for (int32_t i = 0; i < n; i += 7) EXPECT_EQ(rows->IndexOfUniqueID(key(i)), i) << key(i);
  EXPECT_EQ(rows->IndexOfUniqueID("1_P_0101_201101"), -1);
  EXPECT_EQ(rows->IndexOfUniqueID("1_S0_0101_201199"), -1);

  // Entered after the index was made; the same key again answers the last.
  Ref<IJWRYNDSBTaxDetailItem> again = Row("S0", "0101", "201110");
  const int32_t at = rows->AddItem(again.get());
  EXPECT_EQ(rows->IndexOfUniqueID(key(0)), at);

  rows->Exchange(0, at);
  EXPECT_EQ(rows->IndexOfUniqueID(key(0)), 0);
  EXPECT_EQ(rows->GetDetail(0).get(), again.get());

  rows->Delete(0);  // the last entered leaves: the first one answers again
  EXPECT_EQ(rows->IndexOfUniqueID(key(0)), at - 1);
  EXPECT_EQ(rows->IndexOfUniqueID(key(5)), 4);

  rows->SetDetail(4, plain.get());  // row 5 is replaced by one not entered
  EXPECT_EQ(rows->IndexOfUniqueID(key(5)), -1);
  EXPECT_EQ(rows->IndexOfUniqueID(key(6)), 5);

  // Enough rows to outgrow the index's table.
  for (int32_t i = n; i < 4 * n; ++i) {
    made.push_back(Row(("S" + std::to_string(i / 13)).c_str(), "0101", ("2011" + std::to_string(10 + i % 13)).c_str()));
    rows->AddItem(made.back().get());
    if (i % 50 == 0) {
      EXPECT_EQ(rows->IndexOfUniqueID(key(i)), rows->GetCount() - 1) << key(i);
    }
  }
  for (int32_t i = 6; i < 4 * n; i += 11) {
    const int32_t found = rows->IndexOfUniqueID(key(i));
    ASSERT_GE(found, 0) << key(i);
    EXPECT_EQ(rows->GetDetail(found).get(), made[static_cast<size_t>(i)].get()) << key(i);
  }

  rows->Clear();
  EXPECT_EQ(rows->IndexOfUniqueID(key(6)), -1);
}

// Keys that are alike in the index: entered twice, sharing a hash (the
// months' numbers "201213" and "201301" come out the same), with "_" inside
// the summary ID, differing in case, without a month or with a month that is
// no number. A big collection answers for each as a walk of its entries does:
// the row entered last of those with the key.
TEST_F(DetailItems, TrickyKeysInABigCollectionAnswerAsTheList) {
  const struct {
    const char* hzid;
    const char* sdxm;
    const char* month;
  } rowsEntered[] = {
      {"H", "0101", "201301"}, {"H", "0101", "201213"}, {"H", "0101", "201300"}, {"H", "0101", "201212"},
      {"H", "0101", "201301"},  // entered twice
      {"H_a", "0101", "201301"}, {"H", "a_0101", "201301"}, {"h", "0101", "201301"}, {"H", "0103", "201312"},
      {"H", "0103", "201201"},  // a bonus key again (its month is not in it)
      {"H", "0101", "2013a1"}, {"H", "0101", "20131"}, {"H", "0101", "2013011"}, {"H_", "0101", "201301"},
  };
  ASSERT_EQ(DetailKeyHash("1_H_0101_201213"), DetailKeyHash("1_H_0101_201301"));  // as the table needs
  std::vector<Ref<IJWRYNDSBTaxDetailItem>> entered;
  // Enough other rows for the index, some of them with the same months.
  for (int32_t i = 0; i < 2 * TJWRYNDSBTaxDetailItems::kWalkedUpTo; ++i) {
    entered.push_back(Row(("S" + std::to_string(i % 5)).c_str(), "0101", std::to_string(201301 + i / 5).c_str()));
    rows->AddItem(entered.back().get());
  }
  for (const auto& r : rowsEntered) {
    entered.push_back(Row(r.hzid, r.sdxm, r.month));
    rows->AddItem(entered.back().get());
  }
  const auto expected = [&](const std::string& key) {
    for (int32_t i = static_cast<int32_t>(entered.size()) - 1; i >= 0; --i)
      if (entered[static_cast<size_t>(i)]->GetUniqueID() == key) return i;
    return -1;
  };
  const auto check = [&](const char* when) {
    std::vector<std::string> keys = {"1_H_0101_201301", "1_H_0101_201213", "1_H_0101_201300", "1_H_0101_201212",
                                     "1_H_a_0101_201301", "1_H_a_0101_201301", "1_h_0101_201301", "1_H_0103",
                                     "1_H_0101_2013a1", "1_H_0101_20131", "1_H_0101_2013011", "1_H__0101_201301",
                                     "1_H_0101_201302", "1_H_0101_201401", "1_h_0103", "1_H_0101"};
    for (const auto& e : entered) keys.push_back(e->GetUniqueID());
    for (const std::string& key : keys) EXPECT_EQ(rows->IndexOfUniqueID(key), expected(key)) << when << " " << key;
  };
  check("indexed");
  // A row entered after the index was made, with a key already there.
  entered.push_back(Row("H", "0101", "201213"));
  rows->AddItem(entered.back().get());
  check("entered after");
  // The last entered leaves: the one entered before it answers again.
  rows->Delete(rows->GetCount() - 1);
  entered.pop_back();
  const int32_t twice = 2 * TJWRYNDSBTaxDetailItems::kWalkedUpTo + 4;
  rows->Delete(twice);
  entered.erase(entered.begin() + twice);
  check("deleted");
}

TEST_F(DetailItems, FilterByHZIDWorksOnTheGivenCollection) {
  Ref<TJWRYNDSBTaxDetailItems> other = MakeRef<TJWRYNDSBTaxDetailItems>();
  for (const char* h : {"A", "B", "A", "C"}) other->AddItem(Row(h, "0101", "201101").get());
  rows->AddItem(Row("B", "0101", "201101").get());
  EXPECT_FALSE(rows->FilterByHZID(nullptr, "A"));
  EXPECT_TRUE(rows->FilterByHZID(other.get(), "A"));
  ASSERT_EQ(other->GetCount(), 2);
  EXPECT_EQ(other->GetDetail(0)->GetHZID(), "A");
  EXPECT_EQ(other->GetDetail(1)->GetHZID(), "A");
  EXPECT_EQ(rows->GetCount(), 1);
}

TEST_F(DetailItems, RetItemMatchesWageMonthsAndTheBonus) {
  Ref<IJWRYNDSBTaxDetailItem> march2011 = Row("H", "0101", "201103");
  Ref<IJWRYNDSBTaxDetailItem> march2012 = Row("H", "0101", "201203");
  Ref<IJWRYNDSBTaxDetailItem> year = Row("H", "0101", "2012");
  Ref<IJWRYNDSBTaxDetailItem> bonus = Row("H", "0103", "201112");
  for (auto* r : {march2011.get(), march2012.get(), year.get(), bonus.get()}) rows->AddItem(r);

  // The same month of any year: the first in collection order.
  EXPECT_EQ(rows->RetItem("201203", "0101").get(), march2011.get());
  // A text that is no six-character month matches only exactly.
  EXPECT_EQ(rows->RetItem("2012", "0101").get(), year.get());
  EXPECT_FALSE(rows->RetItem("03", "0101"));
  EXPECT_FALSE(rows->RetItem("201204", "0101"));
  // The bonus row is found whatever the month.
  EXPECT_EQ(rows->RetItem("209901", "0103").get(), bonus.get());
  EXPECT_FALSE(rows->RetItem("201103", "0400"));
}

}  // namespace
}  // namespace kq::test
