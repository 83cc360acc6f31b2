#include "src/records/tax_detail_item.h"

#include <cstdint>
#include <unordered_map>
#include <utility>
#include <vector>

#include "kq/base/format.h"
#include "kq/base/slot_props.h"
#include "kq/base/text.h"
#include "src/frame/operation.h"
#include "src/frame/services.h"
#include "src/records/tax_keys.h"

namespace kq {

using Row = TJWRYNDSBTaxDetailItem;

KQ_SLOT_POOL_OPERATORS(TJWRYNDSBTaxDetailItem)

const PropList& Row::ClassProps() {
  static const PropList list = BuildProps<Row>(&TBusinessObject::ClassProps(), [](auto& b) {
    b.Int("KJYWRID", &Row::KJYWRID, &Row::KeepKey)
        .Text("HZID", &Row::HZID, &Row::KeepKey)
        .Text("SDYF", &Row::SDYF)
        .Text("MXSDYF", &Row::MXSDYF, &Row::KeepKey)
        .Text("SDXM", &Row::SDXM, &Row::KeepKey)
        .Text("BBLB", &Row::BBLB)
        .Custom(AmountSlotProp("JNJZTS", &Row::amounts_, kJNJZTS))
        .Custom(AmountSlotProp("JWGXTS", &Row::amounts_, kJWGXTS))
        .Custom(AmountSlotProp("JWGRXJTS", &Row::amounts_, kJWGRXJTS))
        .Custom(AmountSlotProp("JWPXTS", &Row::amounts_, kJWPXTS))
        .Custom(AmountSlotProp("QTTS", &Row::amounts_, kQTTS))
        .Custom(AmountSlotProp("JNGZTS", &Row::amounts_, kJNGZTS))
        .Custom(AmountSlotProp("JWGZTS", &Row::amounts_, kJWGZTS))
        .Custom(AmountSlotProp("JNSD", &Row::amounts_, kJNSD))
        .Custom(AmountSlotProp("JWSD", &Row::amounts_, kJWSD))
        .Custom(AmountSlotProp("ZFBT", &Row::amounts_, kZFBT))
        .Custom(AmountSlotProp("HSBT", &Row::amounts_, kHSBT))
        .Custom(AmountSlotProp("XYF", &Row::amounts_, kXYF))
        .Custom(AmountSlotProp("BQF", &Row::amounts_, kBQF))
        .Custom(AmountSlotProp("CCBT", &Row::amounts_, kCCBT))
        .Custom(AmountSlotProp("TQF", &Row::amounts_, kTQF))
        .Custom(AmountSlotProp("YYPXF", &Row::amounts_, kYYPXF))
        .Custom(AmountSlotProp("ZNJYFBT", &Row::amounts_, kZNJYFBT))
        .Custom(AmountSlotProp("QTFY", &Row::amounts_, kQTFY))
        .Custom(AmountSlotProp("JNSDJNZF", &Row::amounts_, kJNSDJNZF))
        .Custom(AmountSlotProp("JNSDJWZF", &Row::amounts_, kJNSDJWZF))
        .Custom(AmountSlotProp("JWSDJNZF", &Row::amounts_, kJWSDJNZF))
        .Custom(AmountSlotProp("JWSDJWZF", &Row::amounts_, kJWSDJWZF))
        .Custom(AmountSlotProp("MSSD", &Row::amounts_, kMSSD))
        .Int("SKFDFS", &Row::SKFDFS)
        .Custom(AmountSlotProp("GZFDSE", &Row::amounts_, kGZFDSE))
        .Custom(AmountSlotProp("GZFDBL", &Row::amounts_, kGZFDBL))
        .Custom(AmountSlotProp("SRE_CJ", &Row::amounts_, kSRE_CJ))
        .Custom(AmountSlotProp("SRE", &Row::amounts_, kSRE))
        .Custom(AmountSlotProp("SQKCXMHJ", &Row::amounts_, kSQKCXMHJ))
        .Custom(AmountSlotProp("FYKCBZ", &Row::amounts_, kFYKCBZ))
        .Custom(AmountSlotProp("SJJZE", &Row::amounts_, kSJJZE))
        .Text("JZBL", &Row::JZBL)
        .Custom(AmountSlotProp("ZYKCJZE", &Row::amounts_, kZYKCJZE))
        .Custom(AmountSlotProp("WDKJZE", &Row::amounts_, kWDKJZE))
        .Custom(AmountSlotProp("YNSSDE", &Row::amounts_, kYNSSDE))
        .Custom(AmountSlotProp("SL", &Row::amounts_, kSL))
        .Custom(AmountSlotProp("SSKCS", &Row::amounts_, kSSKCS))
        .Custom(AmountSlotProp("MSXMHJ", &Row::amounts_, kMSXMHJ))
        .Custom(AmountSlotProp("YNSE", &Row::amounts_, kYNSE))
        .Custom(AmountSlotProp("YKJSE", &Row::amounts_, kYKJSE))
        .Custom(AmountSlotProp("YZJSE", &Row::amounts_, kYZJSE))
        .Custom(AmountSlotProp("YBTSE", &Row::amounts_, kYBTSE))
        .Int("JSGS", &Row::JSGS)
        .Bool("IsDataFromGZXJ", &Row::IsDataFromGZXJ)
        .Bool("IsTemp", &Row::IsTemp)
        .Bool("IsExistGZXJ", &Row::IsExistGZXJ)
        .Int("XHBS", &Row::XHBS)
        .ReadOnly("UniqueID", PropKind::Text, "AnsiString", &Row::UniqueIDValue)
        .Bool("IsChanged", &Row::IsChanged)
        .Text("Tag", &Row::Tag);
  });
  return list;
}

Row::TJWRYNDSBTaxDetailItem() : BusinessObjectImpl(ClassProps()) {
  IsChanged = false;
  XHBS = -1;
  const int64_t fykcbz = Currency::FromInt(4800).raw;  // the one amount of a new row
  amounts_.AssignNonZero(uint64_t{1} << kFYKCBZ, &fykcbz);
  JZBL = std::to_string(DonationDict()->DefaultCode());
  JSGS = 3;
}

DetailAmounts Row::Amounts() const {
  DetailAmounts all;
  amounts_.ForEach([&](int slot, Currency value) { all.*DetailAmounts::kMembers[slot] = value; });
  return all;
}

void Row::SetAmounts(const DetailAmounts& all, const DetailAmounts& was) {
  for (int slot = 0; slot < kDetailAmountCount; ++slot) {
    Currency DetailAmounts::*member = DetailAmounts::kMembers[slot];
    if (all.*member != was.*member) amounts_.Set(slot, all.*member);
  }
}

void Row::ReplaceAmounts(const DetailAmounts& all) {
  amounts_.Assign(kDetailAmountCount, [&](int slot) { return all.*DetailAmounts::kMembers[slot]; });
}

// Only the amounts that are not zero can change; they are collected first,
// as a store that is written may lay its values out anew.
void Row::RoundAmountsToCents() {
  int slots[kDetailAmountCount];
  Currency rounded[kDetailAmountCount];
  int n = 0;
  amounts_.ForEach([&](int slot, Currency value) {
    const Currency cents = RoundToCents(value);
    if (cents == value) return;
    slots[n] = slot;
    rounded[n++] = cents;
  });
  for (int i = 0; i < n; ++i) amounts_.Set(slots[i], rounded[i]);
}

DetailKey Row::Key() const {
  if (keyFormat_ == KeyFormat::Unread)
    keyFormat_ = SDXM == SDXMDict()->WageCode() ? KeyFormat::WithMonth : KeyFormat::WithoutMonth;
  return DetailKey{KJYWRID, HZID, SDXM, MXSDYF, keyFormat_ == KeyFormat::WithMonth};
}

void Row::KeepKeyText() { keptKey_ = Key().Text(); }

// A key's text is never empty (it holds its separators), so an empty kept
// text means the fields still make the key.
std::string Row::UniqueIDValue() const { return keptKey_.empty() ? Key().Text() : keptKey_.str(); }

bool Row::HasKey(std::string_view key) const { return keptKey_.empty() ? Key().Is(key) : keptKey_ == key; }

uint64_t Row::KeyHash() const { return keptKey_.empty() ? Key().Hash() : DetailKeyHash(keptKey_); }

std::string Row::GetPropDisplayText(const std::string& name) {
  if (SameText(name, "BBLB")) return BBLBDict()->CodeToName(BBLB);
  if (SameText(name, "SKFDFS")) return FDFSDict()->CodeToName(std::to_string(SKFDFS));
  if (SameText(name, "JSGS")) return FormulaDict()->CodeToName(std::to_string(JSGS));
  if (SameText(name, "JZBL")) return DonationDict()->CodeToName(JZBL);
  if (SameText(name, "DYTS")) {
    if (daysOfMonth_ == 0) ComputeDaysOfMonth();
    return std::to_string(daysOfMonth_);
  }
  if (HasPropNamed(name)) return PropTextByName(name);
  return Format("属性%s不存在", name.c_str());
}

void Row::SetPropDisplayText(const std::string& name, const std::string& text) {
  // The coded fields store the dictionary's code for the name; the integer
  // ones go through the integer conversion, which rejects a code that is no
  // decimal number.
  if (SameText(name, "BBLB")) return SetPropTextNamed("BBLB", BBLBDict()->NameToCode(text));
  if (SameText(name, "SKFDFS")) return SetPropTextNamed("SKFDFS", FDFSDict()->NameToCode(text));
  if (SameText(name, "JSGS")) return SetPropTextNamed("JSGS", FormulaDict()->NameToCode(text));
  if (SameText(name, "JZBL")) return SetPropTextNamed("JZBL", DonationDict()->NameToCode(text));
  SetPropTextNamed(name, text);
}

namespace {

// The wage-data names that this record holds under another name.
struct Translation {
  const char* sourceName;  // the name met in the source's property list
  const char* readName;    // the source property whose value is taken
  const char* targetName;
};
constexpr Translation kTranslations[] = {
    {"YXLZJZBL", "YXLZJZBL", "JZBL"},
    {"ZNJYF", "ZNJYF", "ZNJYFBT"},
    {"SRE_JN", "SRE_JN", "JNSD"},
    {"SRE_JW", "SRE_JW", "JWSD"},
    {"SJYNSE", "YNSE", "YKJSE"},  // a source with SJYNSE holds the withheld tax in YNSE
};

// What AssignedOtherTax does with each property of a source, in the
// source's order: copy property `from` into `own` (an amount with all four
// decimals, as their text form has only two: read typed and put in its slot
// where both ends allow, else as a value; a text as it reads; an integer as
// a number where it is one of 32 bits; anything else through its text), or
// take the source's SDYF text as MXSDYF.
enum class CopyKind : uint8_t { Month, SlotAmount, Amount, Text, Integer, ByText };
struct CopyStep {
  int32_t own;
  int32_t from;
  CopyKind kind;
  int8_t slot = -1;  // SlotAmount: the row's slot of `own`
};

// The row's slot of the amount property named name, or -1.
int AmountSlotNamed(const std::string& name) {
  static constexpr const char* kNames[] = {
#define KQ_AMOUNT_NAME(amount) #amount,
      KQ_DETAIL_AMOUNTS(KQ_AMOUNT_NAME)
#undef KQ_AMOUNT_NAME
  };
  for (int slot = 0; slot < kDetailAmountCount; ++slot)
    if (name == kNames[slot]) return slot;
  return -1;
}

// How property `from` of source goes into the row's property `own`.
CopyStep StepOf(const Row& row, int32_t own, IBusinessObject* source, int32_t from) {
  const PropDescriptor& p = row.Props()[own];
  if (p.kind == PropKind::Currency && p.writable && p.set && p.setAmount && source->GetObject() &&
      source->GetPropType(from) == kTypeCurrency) {
    const PropDescriptor& read = source->GetObject()->Props()[from];
    if (const int slot = AmountSlotNamed(p.name); slot >= 0 && read.readable && read.get && read.getAmount)
      return {own, from, CopyKind::SlotAmount, static_cast<int8_t>(slot)};
    return {own, from, CopyKind::Amount};
  }
  if (p.kind == PropKind::Text && p.writable && p.set && p.setText) return {own, from, CopyKind::Text};
  if (p.kind == PropKind::Integer && p.writable && p.set && p.setInteger && source->GetObject() &&
      source->GetPropType(from) == kTypeInteger)
    return {own, from, CopyKind::Integer};
  return {own, from, CopyKind::ByText};
}

std::vector<CopyStep> MakeSteps(const Row& row, IBusinessObject* source) {
  std::vector<CopyStep> steps;
  const int32_t count = source->GetPropCount();
  for (int32_t i = 0; i < count; ++i) {
    const std::string name = source->GetPropName(i);
    if (int32_t own = row.IndexOfPropNamed(name); own >= 0) {
      steps.push_back(SameText(name, "SDYF") ? CopyStep{own, i, CopyKind::Month} : StepOf(row, own, source, i));
      continue;
    }
    for (const Translation& t : kTranslations) {
      if (!SameText(name, t.sourceName)) continue;
      if (int32_t from = source->IndexOfProp(t.readName); from >= 0) {
        const int32_t own = row.IndexOfPropNamed(t.targetName);
        steps.push_back(StepOf(row, own, source, from));
      }
      break;
    }
  }
  return steps;
}

// The steps for a source of a business-object class, made once for each
// pair of property tables (every row of a load copies from the same class);
// the tables' serials name their contents, so a table made anew at a reused
// address gets steps of its own.
const std::vector<CopyStep>& StepsFor(const Row& row, IBusinessObject* source, const PropList& props) {
  using Key = std::pair<uint64_t, uint64_t>;
  struct KeyHash {
    size_t operator()(const Key& k) const { return std::hash<uint64_t>()(k.first * 0x9E3779B97F4A7C15ull ^ k.second); }
  };
  static std::unordered_map<Key, std::vector<CopyStep>, KeyHash> plans;
  static Key lastKey{0, 0};
  static const std::vector<CopyStep>* last = nullptr;
  const Key key{row.Props().Serial(), props.Serial()};
  if (last && key == lastKey) return *last;
  auto it = plans.find(key);
  if (it == plans.end()) it = plans.emplace(key, MakeSteps(row, source)).first;
  lastKey = key;
  last = &it->second;
  return *last;
}

}  // namespace

// An amount goes straight into its slot; a value of another kind is
// brought to an amount by the generic rules.
void Row::CopyAmount(int32_t index, const PropValue& value) {
  if (const Currency* amount = std::get_if<Currency>(&value)) return Props()[index].setAmount(*this, *amount);
  SetPropValue(index, value);
}

void Row::AssignedOtherTax(IBusinessObject* source) {
  static const std::string kName = "[TJWRYNDSBTaxDetailItem.AssignedOtherTax]";
  LogCaught(kName, [&] {
    if (!source) return;
    TBusinessObject* own = source->GetObject();
    const PropList* from = own ? &own->Props() : nullptr;
    const std::vector<CopyStep> unplanned = own ? std::vector<CopyStep>() : MakeSteps(*this, source);
    for (const CopyStep& step : own ? StepsFor(*this, source, *from) : unplanned) {
      switch (step.kind) {
        case CopyKind::Month: SetKeyField(MXSDYF, CompactText(source->GetPropText(step.from))); break;
        case CopyKind::SlotAmount: {
          // Most amounts are zero: one into a slot that holds none changes nothing.
          const Currency amount = (*from)[step.from].getAmount(*own);
          if (amount.raw != 0 || amounts_.Get(step.slot).raw != 0) amounts_.Set(step.slot, amount);
          break;
        }
        case CopyKind::Amount: CopyAmount(step.own, own->GetPropValue(step.from)); break;
        case CopyKind::Text: Props()[step.own].setText(*this, source->GetPropText(step.from)); break;
        case CopyKind::Integer:
          if (const PropValue v = own->GetPropValue(step.from); const int64_t* n = std::get_if<int64_t>(&v)) {
            if (*n >= INT32_MIN && *n <= INT32_MAX) {
              Props()[step.own].setInteger(*this, static_cast<int32_t>(*n));
              break;
            }
          }
          SetPropTextAt(step.own, source->GetPropText(step.from));
          break;
        case CopyKind::ByText: SetPropTextAt(step.own, source->GetPropText(step.from)); break;
      }
    }
    WorkOnAmounts([&](DetailTax& tax) {
      tax.UpdateYBTSE();
      if (SDXM == SDXMDict()->BonusCode()) {
        tax.JNSD = tax.SRE_CJ;
        if (Ref<ITaxItem> item = QueryRef<ITaxItem>(source)) tax.JNSDJNZF = item->IncomeAmount();
      }
      if (JSGS >= 0 && JSGS <= 4) tax.SplitIncomeBySource();
    });
  });
}

}  // namespace kq
