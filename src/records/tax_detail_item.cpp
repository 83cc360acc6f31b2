#include "src/records/tax_detail_item.h"

#include <unordered_map>
#include <vector>

#include "kq/base/format.h"
#include "kq/base/text.h"
#include "src/frame/operation.h"
#include "src/frame/services.h"
#include "src/records/tax_keys.h"

namespace kq {

using Row = TJWRYNDSBTaxDetailItem;

const PropList& Row::ClassProps() {
  static const PropList list = BuildProps<Row>(&TBusinessObject::ClassProps(), [](auto& b) {
    b.Int("KJYWRID", &Row::KJYWRID, &Row::KeepKey)
        .Text("HZID", &Row::HZID, &Row::KeepKey)
        .Text("SDYF", &Row::SDYF)
        .Text("MXSDYF", &Row::MXSDYF, &Row::KeepKey)
        .Text("SDXM", &Row::SDXM, &Row::KeepKey)
        .Text("BBLB", &Row::BBLB)
        .Amount("JNJZTS", &Row::JNJZTS)
        .Amount("JWGXTS", &Row::JWGXTS)
        .Amount("JWGRXJTS", &Row::JWGRXJTS)
        .Amount("JWPXTS", &Row::JWPXTS)
        .Amount("QTTS", &Row::QTTS)
        .Amount("JNGZTS", &Row::JNGZTS)
        .Amount("JWGZTS", &Row::JWGZTS)
        .Amount("JNSD", &Row::JNSD)
        .Amount("JWSD", &Row::JWSD)
        .Amount("ZFBT", &Row::ZFBT)
        .Amount("HSBT", &Row::HSBT)
        .Amount("XYF", &Row::XYF)
        .Amount("BQF", &Row::BQF)
        .Amount("CCBT", &Row::CCBT)
        .Amount("TQF", &Row::TQF)
        .Amount("YYPXF", &Row::YYPXF)
        .Amount("ZNJYFBT", &Row::ZNJYFBT)
        .Amount("QTFY", &Row::QTFY)
        .Amount("JNSDJNZF", &Row::JNSDJNZF)
        .Amount("JNSDJWZF", &Row::JNSDJWZF)
        .Amount("JWSDJNZF", &Row::JWSDJNZF)
        .Amount("JWSDJWZF", &Row::JWSDJWZF)
        .Amount("MSSD", &Row::MSSD)
        .Int("SKFDFS", &Row::SKFDFS)
        .Amount("GZFDSE", &Row::GZFDSE)
        .Amount("GZFDBL", &Row::GZFDBL)
        .Amount("SRE_CJ", &Row::SRE_CJ)
        .Amount("SRE", &Row::SRE)
        .Amount("SQKCXMHJ", &Row::SQKCXMHJ)
        .Amount("FYKCBZ", &Row::FYKCBZ)
        .Amount("SJJZE", &Row::SJJZE)
        .Text("JZBL", &Row::JZBL)
        .Amount("ZYKCJZE", &Row::ZYKCJZE)
        .Amount("WDKJZE", &Row::WDKJZE)
        .Amount("YNSSDE", &Row::YNSSDE)
        .Amount("SL", &Row::SL)
        .Amount("SSKCS", &Row::SSKCS)
        .Amount("MSXMHJ", &Row::MSXMHJ)
        .Amount("YNSE", &Row::YNSE)
        .Amount("YKJSE", &Row::YKJSE)
        .Amount("YZJSE", &Row::YZJSE)
        .Amount("YBTSE", &Row::YBTSE)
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
  FYKCBZ = Currency::FromInt(4800);
  JZBL = std::to_string(DonationDict()->DefaultCode());
  JSGS = 3;
}

DetailKey Row::Key() const {
  if (keyFormat_ == KeyFormat::Unread)
    keyFormat_ = SDXM == SDXMDict()->WageCode() ? KeyFormat::WithMonth : KeyFormat::WithoutMonth;
  return DetailKey{KJYWRID, HZID, SDXM, MXSDYF, keyFormat_ == KeyFormat::WithMonth};
}

void Row::KeepKey() {
  if (keyFormat_ != KeyFormat::Unread && keptKey_.empty()) keptKey_ = Key().Text();
}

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

// Copies the source's property at sourceIndex into target's property at
// targetIndex. Amounts go across with all four decimals (their text form has
// only two); everything else through its text.
void CopyProperty(TBusinessObject& target, int32_t targetIndex, IBusinessObject* source,
                  int32_t sourceIndex) {
  TBusinessObject* from = source->GetObject();
  if (from && target.PropType(targetIndex) == kTypeCurrency &&
      source->GetPropType(sourceIndex) == kTypeCurrency) {
    target.SetPropValue(targetIndex, from->GetPropValue(sourceIndex));
    return;
  }
  target.SetPropTextAt(targetIndex, source->GetPropText(sourceIndex));
}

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
// source's order: copy property `from` into `own`, or (month) take the
// source's SDYF text as MXSDYF.
struct CopyStep {
  int32_t own;
  int32_t from;
  bool month;
};
struct CopyPlan {
  std::vector<std::string> names;  // the source's property names it was made for
  std::vector<CopyStep> steps;
};

std::vector<CopyStep> MakeSteps(const Row& row, IBusinessObject* source) {
  std::vector<CopyStep> steps;
  const int32_t count = source->GetPropCount();
  for (int32_t i = 0; i < count; ++i) {
    const std::string name = source->GetPropName(i);
    if (int32_t own = row.IndexOfPropNamed(name); own >= 0) {
      steps.push_back({own, i, SameText(name, "SDYF")});
      continue;
    }
    for (const Translation& t : kTranslations) {
      if (!SameText(name, t.sourceName)) continue;
      if (int32_t from = source->IndexOfProp(t.readName); from >= 0)
        steps.push_back({row.IndexOfPropNamed(t.targetName), from, false});
      break;
    }
  }
  return steps;
}

// The steps for a source of a business-object class, made once per class
// (every row of a load copies from the same class); checked against the
// source's names, so a table at a reused address gets steps of its own.
const std::vector<CopyStep>& StepsFor(const Row& row, IBusinessObject* source, const PropList& props) {
  static std::unordered_map<const PropList*, CopyPlan> plans;
  CopyPlan& plan = plans[&props];
  bool same = plan.names.size() == static_cast<size_t>(props.Count());
  for (int32_t i = 0; same && i < props.Count(); ++i) same = plan.names[static_cast<size_t>(i)] == props[i].name;
  if (!same) {
    plan.names.clear();
    for (int32_t i = 0; i < props.Count(); ++i) plan.names.push_back(props[i].name);
    plan.steps = MakeSteps(row, source);
  }
  return plan.steps;
}

}  // namespace

void Row::AssignedOtherTax(IBusinessObject* source) {
  static const std::string kName = "[TJWRYNDSBTaxDetailItem.AssignedOtherTax]";
  LogCaught(kName, [&] {
    if (!source) return;
    TBusinessObject* own = source->GetObject();
    const std::vector<CopyStep> unplanned = own ? std::vector<CopyStep>() : MakeSteps(*this, source);
    for (const CopyStep& step : own ? StepsFor(*this, source, own->Props()) : unplanned) {
      if (step.month) SetKeyField(MXSDYF, CompactText(source->GetPropText(step.from)));
      else CopyProperty(*this, step.own, source, step.from);
    }
    UpdateYBTSE();
    if (SDXM == SDXMDict()->BonusCode()) {
      JNSD = SRE_CJ;
      if (Ref<ITaxItem> item = QueryRef<ITaxItem>(source)) JNSDJNZF = item->IncomeAmount();
    }
    if (JSGS >= 0 && JSGS <= 4) SplitIncomeBySource();
  });
}

}  // namespace kq
