// A taxpayer of the host's register (a row of NSRJCXXZB) as a business
// object: every column is a property of the same name. Its texts, most of
// them empty, are packed in one string.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "host/packed_texts.h"
#include "kq/base/business_object.h"
#include "kq/host/taxpayer.h"

namespace kq::host {

class TNsrItem : public BusinessObjectImpl<INsrItem> {
 public:
  TNsrItem();
  static const PropList& ClassProps();
  std::string ClassName() const override { return "TNsrItem"; }

  std::string ZZLX() override { return texts_.Get(kZZLX); }
  std::string ZZHM() override { return texts_.Get(kZZHM); }
  std::string NSRID() override { return texts_.Get(kNSRID); }
  std::string XM() override { return texts_.Get(kXM); }
  std::string GJ() override { return texts_.Get(kGJ); }
  DateTime LHSJ() override { return lhsj_; }
  bool SecondFilingFlag() override { return ecsbbz_; }
  int32_t StatusNo() override { return ztbh_; }
  bool ForeignFlag() override { return sfwjry_; }
  std::string EmployerName() override { return texts_.Get(kJNRZDWMC); }
  std::string EmployerCode() override { return texts_.Get(kJNRZDWBM); }
  std::string EmployerAddress() override { return texts_.Get(kJNRZDWDZ); }
  std::string EmployerPostcode() override { return texts_.Get(kJNRZDWYZBM); }
  std::string ContractorName() override { return texts_.Get(kJNSGQYMC); }
  std::string ContractorCode() override { return texts_.Get(kJNSGQYBM); }
  std::string ContractorAddress() override { return texts_.Get(kJNSGQYDZ); }
  std::string ContractorPostcode() override { return texts_.Get(kJNSGQYYZBM); }
  std::string DispatcherName() override { return texts_.Get(kJWPQDWMC); }
  std::string DispatcherAddress() override { return texts_.Get(kJWPQDWDZ); }
  std::string OverseasPayerName() override { return texts_.Get(kJWZFFMC); }
  std::string OverseasPayerAddress() override { return texts_.Get(kJWZFFDZ); }
  std::string OverseasPayerPostcode() override { return texts_.Get(kJWZFFYZBM); }

  std::string_view Id() const { return texts_.View(kNSRID); }
  // Whether the columns let the taxpayer file the settlement: status 0, a
  // foreign individual, second filing allowed.
  bool Qualifies() const { return ztbh_ == 0 && sfwjry_ && ecsbbz_; }
  // Gives back the room that filling the texts one by one left over.
  void Shrink() { texts_.Shrink(); }

  // Where a property keeps its value in the item, for a loader that maps a
  // query's columns once: a text slot, an integer field, a flag, or the
  // arrival date.
  struct Store {
    enum Kind : uint8_t { kText, kInteger, kFlag, kDate } kind;
    uint8_t slot;
  };
  // The store of property p of ClassProps; null when p is none of the item's.
  static const Store* StoreOf(int32_t p);
  // The texts, integers and flags of a row by store slots, for a loader
  // that has the row in hand: the item as setting the marked slots in turn
  // would leave it, the other slots keeping their values, with the texts
  // laid out once.
  struct Row;
  void StoreRow(const Row& row);

 private:
  // The texts by their place in texts_. The units of the foreign-personnel
  // file: domestic employer, domestic contracting enterprise (name, code,
  // address, postcode), overseas dispatching unit (name, address), overseas
  // payer (name, address, postcode).
  enum TextSlot {
    kNSRID, kXM, kZZLX, kZZHM, kGJ, kNSRSBH,
    kJNRZDWMC, kJNRZDWBM, kJNRZDWDZ, kJNRZDWYZBM, kJNSGQYMC, kJNSGQYBM, kJNSGQYDZ, kJNSGQYYZBM,
    kJWPQDWMC, kJWPQDWDZ, kJWZFFMC, kJWZFFDZ, kJWZFFYZBM, kTextCount
  };

  enum IntegerSlot { kKJYWRID, kZTBH, kIntegerCount };
  enum FlagSlot { kSFWJRY, kECSBBZ, kFlagCount };
  static int32_t TNsrItem::*IntegerField(int slot) { return slot == kKJYWRID ? &TNsrItem::kjywrid_ : &TNsrItem::ztbh_; }
  static bool TNsrItem::*FlagField(int slot) { return slot == kSFWJRY ? &TNsrItem::sfwjry_ : &TNsrItem::ecsbbz_; }
  // Every property in the order of the table's columns, with its store.
  struct Column {
    const char* name;
    Store store;
  };
  static const std::vector<Column>& Columns();

 public:
  struct Row {
    std::string_view texts[kTextCount];
    uint32_t textSet = 0;  // bit s: texts[s] is the row's
    int32_t integers[kIntegerCount];
    uint32_t integerSet = 0;
    bool flags[kFlagCount];
    uint32_t flagSet = 0;
  };

 private:
  PackedTexts<kTextCount> texts_;
  DateTime lhsj_ = 0;  // arrival date; 0 when not known
  int32_t kjywrid_ = 0;
  int32_t ztbh_ = 0;    // status number
  bool sfwjry_ = true;  // foreign personnel
  bool ecsbbz_ = true;  // second filing flag
};

}  // namespace kq::host
