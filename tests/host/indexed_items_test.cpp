// Searching the host's keyed lists: the first entry of a key is found after
// any sequence of appends, replacements, deletions and exchanges, in short
// lists (searched entry by entry) and long ones (with their hash index).
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "host/nsr_item.h"
#include "host/nsr_items.h"
#include "host/tax_item.h"
#include "host/tax_items.h"

namespace kq::host {
namespace {

// A list under test: a new entry of key number k, the key text of k, and a
// search.
struct Subject {
  Ref<IItems> list;
  std::function<Ref<IUnknown>(int)> make;
  std::function<std::string(int)> key;
  std::function<int32_t(const std::string&)> find;
};

Subject TaxItemsSubject() {
  auto list = MakeRef<TTaxItems>();
  Subject s;
  s.list = Ref<IItems>(list.get());
  // Keys share taxpayers and months, so they differ in one part only.
  s.make = [](int k) {
    Ref<TTaxItem> item = MakeRef<TTaxItem>(k % 5 == 0);
    item->SetPropTextNamed("NSRID", "N" + std::to_string(k / 12));
    item->SetPropTextNamed("SDXM", k % 5 == 0 ? "0103" : "0101");
    item->SetPropTextNamed("SDYF", std::to_string(201301 + k % 12));
    return Ref<IUnknown>(static_cast<ITaxItem*>(item.get()));
  };
  s.key = [](int k) {
    return TaxItemKey("N" + std::to_string(k / 12), k % 5 == 0 ? "0103" : "0101", std::to_string(201301 + k % 12),
                      k % 5 == 0);
  };
  s.find = [list](const std::string& key) { return list->IndexOfKey(key); };
  return s;
}

Subject NsrItemsSubject() {
  auto list = MakeRef<TNsrItems>();
  Subject s;
  s.list = Ref<IItems>(list.get());
  s.make = [](int k) {
    Ref<TNsrItem> item = MakeRef<TNsrItem>();
    item->SetPropTextNamed("NSRID", "B" + std::to_string(k));
    return Ref<IUnknown>(static_cast<INsrItem*>(item.get()));
  };
  s.key = [](int k) { return "B" + std::to_string(k); };
  s.find = [list](const std::string& nsrid) { return list->IndexOfNSRID(nsrid); };
  return s;
}

class IndexedItemsTest : public ::testing::TestWithParam<Subject (*)()> {};

TEST_P(IndexedItemsTest, TheFirstEntryOfAKeyIsFoundAfterEveryChange) {
  Subject s = GetParam()();
  constexpr int kKeys = 90;  // fewer keys than entries: keys repeat
  std::vector<int> model;    // the key number of each entry
  std::mt19937 random(3);
  auto pick = [&](size_t n) { return static_cast<int32_t>(random() % n); };
  for (int step = 0; step < 600; ++step) {
    // The list grows past the length searched without an index and shrinks
    // below it again, in turns.
    const size_t target = (step / 100) % 2 == 0 ? 60 : 6;
    const int op = model.empty() ? 0 : pick(10);
    if (op < 4 && (model.size() < target || op == 0)) {
      const int k = pick(kKeys);
      ASSERT_EQ(s.list->Add(s.make(k).get()), static_cast<int32_t>(model.size()));
      model.push_back(k);
    } else if (op < 6 || model.size() > target) {
      const int32_t at = pick(model.size());
      s.list->Delete(at);
      model.erase(model.begin() + at);
    } else if (op < 8) {
      const int32_t at = pick(model.size());
      const int k = pick(kKeys);
      s.list->SetItem(at, s.make(k).get());
      model[static_cast<size_t>(at)] = k;
    } else if (op < 9) {
      const int32_t a = pick(model.size()), b = pick(model.size());
      s.list->Exchange(a, b);
      std::swap(model[static_cast<size_t>(a)], model[static_cast<size_t>(b)]);
    } else if (step % 7 == 0) {
      s.list->Clear();
      model.clear();
    }
    // Searched only now and then, so changes pile up between searches.
    if (step % 3 != 0) continue;
    for (int k = 0; k < kKeys; ++k) {
      const std::string key = s.key(k);  // bonus items of one year share theirs
      const auto first = std::find_if(model.begin(), model.end(), [&](int m) { return s.key(m) == key; });
      const int32_t expected = first == model.end() ? -1 : static_cast<int32_t>(first - model.begin());
      ASSERT_EQ(s.find(key), expected) << "step " << step << " key " << key;
    }
    ASSERT_EQ(s.find(""), -1);
  }
}

// Return items whose keys are alike in the index: a taxpayer's months lie
// side by side, a monthly and a yearly item of one first day share a hash,
// a key with a month "13" shares one with the next year's January, NSRIDs
// hold "_" or differ in case, and a key is held twice. An indexed list
// answers for each as a walk of its entries does: the first with the key.
TEST(TaxItemsIndex, TrickyKeysAnswerAsTheList) {
  auto list = MakeRef<TTaxItems>();
  std::vector<Ref<TTaxItem>> items;
  const auto add = [&](const char* nsrid, const char* sdxm, const char* sdyf, bool yearly) {
    Ref<TTaxItem> item = MakeRef<TTaxItem>(yearly);
    item->SetPropTextNamed("NSRID", nsrid);
    item->SetPropTextNamed("SDXM", sdxm);
    item->SetPropTextNamed("SDYF", sdyf);
    list->AddTaxItem(item.get());
    items.push_back(item);
  };
  for (int m = 1; m <= 12; ++m) add("N1", "0101", std::to_string(201300 + m).c_str(), false);
  add("N1", "0101", "201401", false);
  add("N1", "0101", "201301", true);  // the yearly item of the same first day
  add("N1", "0101", "201303", false);  // held twice: the first answers
  add("N_1", "0101", "201301", false);
  add("N", "1_0101", "201301", false);
  add("n1", "0101", "201301", false);
  add("N1", "0101", "2013", false);  // no month: its key has no days
  ASSERT_GT(list->GetCount(), 16);  // searched with the index
  const auto expected = [&](const std::string& key) {
    for (size_t i = 0; i < items.size(); ++i) {
      std::string own;
      items[i]->AppendKey(own);
      if (own == key) return static_cast<int32_t>(i);
    }
    return -1;
  };
  std::vector<std::string> keys = {"N1_0101_20121301_20121331", "N1_0101_20131301_20131331", "N1_0101_20130101",
                                   "N1_0101_", "N1_0101_20130101_20130131x", "x_0101_20130101_20130131",
                                   "N1_0101_2013a101_20130131", "N1_0101_20140101_20140131"};
  for (const auto& item : items) {
    std::string own;
    item->AppendKey(own);
    keys.push_back(own);
  }
  for (const std::string& key : keys) EXPECT_EQ(list->IndexOfKey(key), expected(key)) << key;
  // Appended after the index was made, past the room it was made with.
  for (int k = 0; k < 40; ++k) add("A", "0101", std::to_string(201001 + k % 12 + 100 * (k / 12)).c_str(), false);
  for (const std::string& key : keys) EXPECT_EQ(list->IndexOfKey(key), expected(key)) << key;
  EXPECT_EQ(list->IndexOfKey(TaxItemKey("A", "0101", "201003", false)), expected(TaxItemKey("A", "0101", "201003", false)));
  EXPECT_EQ(list->IndexOfKey(TaxItemKey("A", "0101", "201303", false)), expected(TaxItemKey("A", "0101", "201303", false)));
}

INSTANTIATE_TEST_SUITE_P(Lists, IndexedItemsTest, ::testing::Values(&TaxItemsSubject, &NsrItemsSubject));

}  // namespace
}  // namespace kq::host
