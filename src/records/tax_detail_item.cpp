#include "src/records/tax_detail_item.h"

#include "kq/base/format.h"
#include "kq/base/text.h"
#include "src/frame/operation.h"
#include "src/frame/services.h"
#include "src/records/tax_keys.h"

namespace kq {

using Row = TJWRYNDSBTaxDetailItem;

const PropList& Row::ClassProps() {
  static const PropList list = BuildProps<Row>(&TBusinessObject::ClassProps(), [](auto& b) {
    b.Int("KJYWRID", &Row::KJYWRID)
        .Text("HZID", &Row::HZID)
        .Text("SDYF", &Row::SDYF)
        .Text("MXSDYF", &Row::MXSDYF)
        .Text("SDXM", &Row::SDXM)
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

std::string Row::UniqueIDValue() const {
  if (uniqueId_.empty()) uniqueId_ = DetailRowKey(KJYWRID, HZID, SDXM, MXSDYF);
  return uniqueId_;
}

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

}  // namespace

void Row::AssignedOtherTax(IBusinessObject* source) {
  static const std::string kName = "[TJWRYNDSBTaxDetailItem.AssignedOtherTax]";
  LogCaught(kName, [&] {
    if (!source) return;
    const int32_t count = source->GetPropCount();
    for (int32_t i = 0; i < count; ++i) {
      const std::string name = source->GetPropName(i);
      if (int32_t own = IndexOfPropNamed(name); own >= 0) {
        if (SameText(name, "SDYF"))
          MXSDYF = source->GetPropText(i);
        else
          CopyProperty(*this, own, source, i);
        continue;
      }
      for (const Translation& t : kTranslations) {
        if (!SameText(name, t.sourceName)) continue;
        int32_t from = source->IndexOfProp(t.readName);
        if (from >= 0) CopyProperty(*this, IndexOfPropNamed(t.targetName), source, from);
        break;
      }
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
