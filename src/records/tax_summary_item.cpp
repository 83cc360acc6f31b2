/*
 * Holds one person's summary and gives access to it by property name, as stored values or as
 * display text with codes turned into names. The property list serves the plain fields, while
 * coded, combined and taxpayer texts are handled ahead of it. The declaration year is not stored:
 * it is read from QSRQ, and writing it sets QSRQ and ZZRQ according to BBLB, so BBLB has to be set
 * first. Assignment copies the properties, then refills the attached lists, which must already be
 * there.
 */
#include "src/records/tax_summary_item.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <vector>

#include "kq/base/date_parse.h"
#include "kq/base/format.h"
#include "kq/base/month.h"
#include "kq/base/text.h"
#include "kq/errors.h"
#include "src/frame/services.h"
#include "src/records/tax_detail_item.h"

namespace kq {

using Summary = TJWRYNDSBTaxSummaryItem;

KQ_SLOT_POOL_OPERATORS(TJWRYNDSBTaxSummaryItem)

namespace {

// The declaration year: the year of the first day of the period.
std::string YearText(DateTime qsrq) { return Format("%04d", YearOfDate(qsrq)); }

// The declaration year as a property: read from QSRQ, written through SetSBND.
PropDescriptor DeclarationYearProp() {
  PropDescriptor d;
  d.name = "SBND";
  d.kind = PropKind::Text;
  d.typeName = "string";
  // The casts rely on this descriptor being listed only in Summary's own properties.
  d.get = [](const TBusinessObject& o) -> PropValue { return YearText(static_cast<const Summary&>(o).QSRQ); };
  d.set = [](TBusinessObject& o, const PropValue& v) { static_cast<Summary&>(o).SetSBND(std::get<std::string>(v)); };
  return d;
}

// The first four characters of a text read as a whole number; 0 when they
// are not one.
int LeadingYear(const std::string& text) {
  const std::string_view head = std::string_view(text).substr(0, 4);
  int year = 0;
  auto [end, ec] = std::from_chars(head.data(), head.data() + head.size(), year);
  // All of the head must be read: "2012" gives 2012, "20a2" and an empty text give 0. A minus sign
  // is accepted, so "-123" gives -123, which the range check in DateOrDayOfYear refuses.
  return ec == std::errc() && end == head.data() + head.size() ? year : 0;
}

// The date of a text such as "20120101", or else the given day of year Y.
DateTime DateOrDayOfYear(const std::string& text, int year, int month, int day) {
  // NaN equals no date, so it marks a failed parse without taking a real day's value.
  const DateTime parsed = ParseDateTimeDef(text, std::numeric_limits<double>::quiet_NaN());
  if (!std::isnan(parsed)) return parsed;
  // The year matters only when the text did not parse; a parsed date is returned before this
  // check.
  if (year < 1 || year > 9999) throw ConvertError(Format("[%s]不是正确的年度", text.substr(0, 4).c_str()));
  return EncodeDate(year, month, day);
}

std::string DateText(DateTime d) { return FormatDateTime("yyyy-mm-dd", d); }

}  // namespace

const PropList& Summary::ClassProps() {
  // Built on the first call and kept, so the constructor can hand the same list to each summary.
  static const PropList list = BuildProps<Summary>(&TBusinessObject::ClassProps(), [](auto& b) {
    b.Int("KJYWRID", &Summary::KJYWRID)
        .Text("WYID", &Summary::WYID)
        .Text("SDYF", &Summary::SDYF)
        .Int("SFGG", &Summary::SFGG)
        .Int("ZHNS", &Summary::ZHNS)
        .Text("BBLB", &Summary::BBLB)
        .Date("QSRQ", &Summary::QSRQ)
        .Date("ZZRQ", &Summary::ZZRQ)
        .Text("JNWFWDW1", &Summary::JNWFWDW1)
        .Text("JNWFWZW1", &Summary::JNWFWZW1)
        .Text("JNWFWDD1", &Summary::JNWFWDD1)
        .Text("JNWFWDW2", &Summary::JNWFWDW2)
        .Text("JNWFWZW2", &Summary::JNWFWZW2)
        .Text("JNWFWDD2", &Summary::JNWFWDD2)
        .Text("JNWFWDW3", &Summary::JNWFWDW3)
        .Text("JNWFWZW3", &Summary::JNWFWZW3)
        .Text("JNWFWDD3", &Summary::JNWFWDD3)
        .Bool("IsDeclared", &Summary::IsDeclared)
        .Custom(DeclarationYearProp());
  });
  return list;
}

Summary::TJWRYNDSBTaxSummaryItem() : BusinessObjectImpl(ClassProps()) {
  IsDeclared = false;
  ZHNS = 3;
}

std::string Summary::GetSBND() { return YearText(QSRQ); }

void Summary::SetSBND(const std::string& value) {
  // Without a category there is nothing to set (this is also what clearing
  // the properties meets, after BBLB was emptied).
  if (BBLB.empty()) return;
  Ref<IBBLBCodeDict> categories = BBLBDict();
  const bool annual = BBLB == categories->AnnualCode();
  const bool other = !annual && BBLB == categories->OtherCode();
  // Any other category leaves the period as it is.
  if (!annual && !other) return;
  const int year = LeadingYear(value);
  const DateTime first = DateOrDayOfYear(value + "0101", year, 1, 1);
  DateTime last = 0;
  // The other category's period of the current year ends with the current tax month.
  if (other) {
    const std::string month = Period()->CurrentTaxMonth();
    const std::optional<Month> current = Month::ParsePrefix(month);
    // With "201205" as the tax month, the year 2012 ends on 31 May 2012, while 2011 ends on 31
    // December. A tax month that cannot be parsed also leads to the full year.
    if (current && year == current->year()) last = BaseFuncs()->MonthEnd(month);
    else last = DateOrDayOfYear(value + "1231", year, 12, 31);
  } else {
    last = DateOrDayOfYear(value + "1231", year, 12, 31);
  }
  // Both dates are written after everything that can raise, so a refused year leaves the old
  // period whole.
  QSRQ = first;
  ZZRQ = last;
}

std::string Summary::GetPropDisplayText(const std::string& name) {
  // These names come before the property list, which would answer BBLB and ZHNS with their bare
  // codes.
  if (SameText(name, "BBLB")) return BBLBDict()->CodeToName(BBLB);
  // An SFGG other than 0 or 1 falls through to the property list and shows its stored value.
  if (SameText(name, "SFGG") && (SFGG == 0 || SFGG == 1)) return SFGG == 1 ? "是" : "否";
  if (SameText(name, "ZHNS")) return FormulaDict()->CodeToName(std::to_string(ZHNS));
  if (SameText(name, "SBQJ")) return DateText(QSRQ) + "-" + DateText(ZZRQ);
  // The taxpayer's attributes; empty for a summary without a taxpayer record.
  if (SameText(name, "ZZLX")) return taxpayer_ ? ZZLXDict()->CodeToName(taxpayer_->ZZLX()) : "";
  if (SameText(name, "XM")) return taxpayer_ ? taxpayer_->XM() : "";
  if (SameText(name, "ZZHM")) return taxpayer_ ? taxpayer_->ZZHM() : "";
  if (SameText(name, "GJ")) return taxpayer_ ? GJDict()->CodeToName(taxpayer_->GJ()) : "";
  if (SameText(name, "LHSJ")) {
    // An arrival date of 0 is not known.
    const DateTime arrival = taxpayer_ ? taxpayer_->LHSJ() : 0;
    return arrival == 0 ? "" : DateText(arrival);
  }
  if (HasPropNamed(name)) return PropTextByName(name);
  // An unknown name is answered with a message as the text; nothing is raised here.
  return Format("属性%s不存在", name.c_str());
}

void Summary::SetPropDisplayText(const std::string& name, const std::string& text) {
  if (SameText(name, "BBLB")) {
    // Changes the category alone. The period keeps its dates until SBND is written again.
    BBLB = BBLBDict()->NameToCode(text);
  } else if (SameText(name, "SFGG")) {
    // A text that is neither of the two leaves SFGG unchanged.
    if (text == "是") SFGG = 1;
    else if (text == "否") SFGG = 0;
  } else if (SameText(name, "ZHNS")) {
    SetPropTextNamed("ZHNS", FormulaDict()->NameToCode(text));
  } else {
    // SBND also goes this way and reaches SetSBND through its descriptor.
    SetPropTextNamed(name, text);
  }
}

bool Summary::ClearChildren() {
  // The lists are emptied but stay attached, and the taxpayer and bonus source are kept.
  if (wageItems_) wageItems_->Clear();
  if (detailItems_) detailItems_->Clear();
  return true;
}

void Summary::AssignFromObject(IBusinessObject* source) {
  TBusinessObject::AssignFromObject(source);
  Ref<IJWRYNDSBTaxSummaryItem> from = QueryRef<IJWRYNDSBTaxSummaryItem>(source);
  // A source that is no summary gives its properties only.
  if (!from) return;
  taxpayer_ = from->GetTaxpayer();
  // Without a wage list the assignment ends here: the bonus source and the detail rows stay as
  // they were.
  if (!wageItems_) return;
  // Taken before emptying, so that a summary can be assigned from itself.
  std::vector<Ref<ITaxItem>> wages;
  if (Ref<ITaxItems> list = from->GetWageItems())
    for (int32_t i = 0; i < list->GetCount(); ++i) wages.push_back(list->GetTaxItem(i));
  wageItems_->Clear();
  for (const Ref<ITaxItem>& item : wages) {
    // Empty entries are carried over too, so each item keeps its position.
    if (item) wageItems_->AddTaxItem(item.get());
    else wageItems_->Add(nullptr);
  }
  bonusItem_ = from->GetBonusItem();
  if (!detailItems_) return;
  // Held in references for the same reason as the wages: Clear may empty the very list they came
  // from.
  std::vector<Ref<IJWRYNDSBTaxDetailItem>> rows;
  if (Ref<IJWRYNDSBTaxDetailItems> list = from->GetDetailItems())
    for (int32_t i = 0; i < list->GetCount(); ++i) rows.push_back(list->GetDetail(i));
  detailItems_->Clear();
  for (const Ref<IJWRYNDSBTaxDetailItem>& row : rows) {
    if (!row) {
      detailItems_->AddItem(nullptr);
      continue;
    }
    Ref<TJWRYNDSBTaxDetailItem> copy = MakeRef<TJWRYNDSBTaxDetailItem>();
    // Filled before it is added, because AddItem takes the row's key as it stands at that moment;
    // a blank row would be entered under the wrong key. Being a copy, the row can later change
    // without touching the source's.
    copy->AssignFrom(row.get());
    detailItems_->AddItem(copy.get());
  }
}

}  // namespace kq
