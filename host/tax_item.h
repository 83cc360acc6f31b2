// A monthly wage return item (a row of GZXJSBB) or annual-bonus return item
// (a row of QNYCXJJSBB) as a business object: every column is a property of
// the same name; amounts and day counts are Currency.
//
// A year's returns stay in memory as the settlement's prior data, so an item
// is kept small: its texts in one packed string, the month "yyyymm" as a
// number, and only the amounts that are not zero.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "host/packed_texts.h"
#include "kq/base/sparse_amounts.h"
#include "kq/base/business_object.h"
#include "kq/base/slot_pool.h"
#include "kq/host/report_manager.h"

namespace kq::host {

// The key of a return item: "NSRID_SDXM_first_last" with the first and last
// day of its period as yyyyMMdd; the period is the month of `month`
// ("yyyymm"), or its whole year when `yearly`. Both days are empty when
// `month` is no month.
std::string TaxItemKey(std::string_view nsrid, std::string_view sdxm, std::string_view month, bool yearly);
void AppendTaxItemKey(std::string& out, std::string_view nsrid, std::string_view sdxm, std::string_view month,
                      bool yearly);

class TTaxItem : public BusinessObjectImpl<ITaxItem> {
 public:
  // yearly: an annual-bonus item, whose key covers the year of its month.
  explicit TTaxItem(bool yearly);
  KQ_SLOT_POOLED
  static const PropList& ClassProps();
  std::string ClassName() const override { return "TTaxItem"; }

  std::string SDYF() override;
  std::string SDXM() override { return texts_.Get(kSDXM); }
  Currency SRE() override { return amounts_.Get(kSRE); }
  Currency FYKCBZ() override { return amounts_.Get(kFYKCBZ); }
  Currency ZYKCJZE() override { return amounts_.Get(kZYKCJZE); }
  Currency IncomeAmount() override { return amounts_.Get(kSRE); }
  void SetDataKind(int32_t value) override { dataKind_ = value; }
  void SetCalculated(bool value) override { calculated_ = value; }
  Currency MSSD() override { return amounts_.Get(kMSSD); }
  void SetMSSD(Currency value) override { amounts_.Set(kMSSD, value); }
  Currency SQKCXMHJ() override { return amounts_.Get(kSQKCXMHJ); }
  void SetSQKCXMHJ(Currency value) override { amounts_.Set(kSQKCXMHJ, value); }

  // The item's key (TaxItemKey), appended to out.
  void AppendKey(std::string& out) const;
  // Whether key is the item's key, compared part by part.
  bool HasKey(std::string_view key) const;
  bool Yearly() const { return yearly_; }
  int32_t DataKind() const { return dataKind_; }
  bool Calculated() const { return calculated_; }
  // Gives back the room that filling the texts one by one left over.
  void Shrink() { texts_.Shrink(); }

  // Where a property keeps its value in the item, for a loader that maps a
  // query's columns once: an amount slot, a text slot, the month, or an
  // integer field. Each Store* writes what the property's typed store writes.
  struct Store {
    enum Kind : uint8_t { kAmount, kText, kMonth, kInteger } kind;
    uint8_t slot;
  };
  // The store of property p of ClassProps; null when p is none of the item's.
  static const Store* StoreOf(int32_t p);
  void StoreAmount(int slot, Currency value) { amounts_.Set(slot, value); }
  void StoreText(int slot, std::string_view value) { texts_.Set(static_cast<size_t>(slot), value); }
  void StoreMonth(std::string_view value) { SetMonth(value); }
  void StoreInteger(int slot, int32_t value) { this->*IntegerField(slot) = value; }
  // The texts and integers of a row by store slots, for a loader that has
  // the row in hand: StoreRow leaves the item as the StoreText, StoreMonth
  // and StoreInteger calls for the marked slots would in turn, the other
  // slots keeping their values, with the texts laid out once.
  struct Row;
  void StoreRow(const Row& row);

 private:
  // The texts, by their place in texts_; SDYF is there only when it is not
  // six digits.
  enum TextSlot { kNSRID, kSDXM, kYXLZJZBL, kSDYFText, kTextCount };
  // The amounts, by their slot in amounts_ (in property order).
  enum AmountSlot {
    kSRE, kSRE_JN, kSRE_JW, kJNJZTS, kJWGXTS, kJWGRXJTS, kJWPXTS, kQTTS, kJNGZTS, kJWGZTS,
    kZFBT, kHSBT, kXYF, kBQF, kCCBT, kTQF, kYYPXF, kZNJYF, kQTFY,
    kJNSDJNZF, kJNSDJWZF, kJWSDJNZF, kJWSDJWZF, kGZFDSE, kGZFDBL, kSQKCXMHJ, kFYKCBZ, kSJJZE,
    kZYKCJZE, kWDKJZE, kMSSD, kYNSSDE, kSL, kSSKCS, kYNSE, kSJYNSE, kYZJSE, kAmountCount
  };
  static_assert(kAmountCount <= SparseAmounts<16>::kSlots);
  // The integer fields, by their slot.
  enum IntegerSlot { kKJYWRID, kSKFDFS, kSYGS };
  enum { kIntegerCount = 3 };
  static int32_t TTaxItem::*IntegerField(int slot) {
    return slot == kKJYWRID ? &TTaxItem::kjywrid_ : slot == kSKFDFS ? &TTaxItem::skfdfs_ : &TTaxItem::sygs_;
  }
  // Every property in the order of the table's columns, with its store.
  struct Column {
    const char* name;
    Store store;
  };
  static const std::vector<Column>& Columns();
  static PropDescriptor MonthProp(const char* name);

  // The month text, in buf when it is held as a number.
  std::string_view MonthView(char (&buf)[6]) const;
  // The key's period of the month (see TaxItemKey) into out; its length.
  size_t Period(char (&out)[17]) const;
  void SetMonth(std::string_view text);

  // The text and the number of the month as SetMonth keeps them.
  void MonthStores(std::string_view text, std::string_view& stored, int32_t& number) const;

 public:
  // Every amount at once, by slot, for a loader that has a row's amounts in
  // hand and an item without any yet (HasAmounts false): as StoreAmount of
  // each slot would leave it, laid out once.
  static constexpr int kAmountSlots = kAmountCount;
  bool HasAmounts() const {
    bool any = false;
    amounts_.ForEach([&](int, Currency) { any = true; });
    return any;
  }
  void StoreAmounts(const int64_t (&raw)[kAmountSlots]) {
    amounts_.Assign(kAmountSlots, [&](int s) { return Currency::FromRaw(raw[s]); });
  }
  // The same from the amounts that are not 0: raw[i] that of the i-th slot
  // set in slots, in slot order.
  void StoreNonZeroAmounts(uint64_t slots, const int64_t* raw) { amounts_.AssignNonZero(slots, raw); }

  struct Row {
    std::string_view texts[kTextCount];
    uint32_t textSet = 0;
    std::string_view month;
    bool monthSet = false;
    int32_t integers[kIntegerCount];
    uint32_t integerSet = 0;
  };

 private:
  PackedTexts<kTextCount> texts_;
  SparseAmounts<24> amounts_;
  int32_t sdyf_ = -1;  // SDYF when it is six digits, else -1
  int32_t kjywrid_ = 0;
  int32_t skfdfs_ = 0;
  int32_t sygs_ = 3;
  int32_t dataKind_ = 0;     // what the settlement passes when it converts a row
  bool calculated_ = false;  // whether the item's tax is computed
  bool yearly_;
};

}  // namespace kq::host
