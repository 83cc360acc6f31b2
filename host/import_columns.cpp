/*
 * Answers what a file import of taxpayers, wage returns or bonus returns may contain. The kind
 * given at construction decides the table, the key, the property list and the new row, and column
 * names are resolved against that property list. Checked and Problem cover the same set of columns
 * and have to change together. Help builds a new row through NewRow and prints its values as
 * defaults, so its text follows the code that fills the row.
 */
#include "host/import_columns.h"

#include "host/nsr_item.h"
#include "host/report_service.h"
#include "kq/base/format.h"
#include "kq/base/month.h"
#include "kq/base/prop_value.h"

namespace kq::host {
namespace {

// "1 居民身份证, 2 外国护照, ..." with at most `most` entries.
std::string CodeList(const CodeTable& table, size_t most = 8) {
  std::string out;
  for (size_t i = 0; i < table.Entries().size() && i < most; ++i)
    out += (i ? ", " : "") + table.Entries()[i].code + " " + table.Entries()[i].name;
  // With most = 4 and five entries, four are joined and ", ..." follows; with exactly four entries
  // the text ends without it.
  if (table.Entries().size() > most) out += ", ...";
  return out;
}

}  // namespace

// dicts is kept by reference, so the dictionaries have to outlive this object.
ImportColumns::ImportColumns(ImportKind kind, const HostDictionaries& dicts, int32_t agent)
    : kind_(kind), dicts_(dicts), agent_(agent) {}

const char* ImportColumns::Table() const {
  switch (kind_) {
    case ImportKind::Taxpayers: return "NSRJCXXZB";
    case ImportKind::Wages: return kWageReturnTable;
    case ImportKind::Bonus: return kBonusReturnTable;
  }
  return "";
}

const char* ImportColumns::Key() const { return Taxpayers() ? "NSRID" : kReturnTableKey; }

const PropList& ImportColumns::Props() const {
  return Taxpayers() ? TNsrItem::ClassProps() : TTaxItem::ClassProps();
}

// Any kind but Bonus gets the wage code, so the result has no meaning for a taxpayer import; the
// callers here ask only once Taxpayers() is ruled out.
const std::string& ImportColumns::ItemCode() const {
  return kind_ == ImportKind::Bonus ? dicts_.bonusCode : dicts_.wageCode;
}

Ref<IBusinessObject> ImportColumns::NewRow() const {
  if (Taxpayers()) {
    Ref<TNsrItem> item = MakeRef<TNsrItem>();
    // ColumnOf refuses KJYWRID, so the agent cannot come from the file and is set here.
    item->SetPropTextNamed("KJYWRID", std::to_string(agent_));
    return Ref<IBusinessObject>(item.get());
  }
  ReportService service(kind_ == ImportKind::Bonus ? ReturnKind::Bonus : ReturnKind::Wage);
  return Ref<IBusinessObject>(service.MakeItem(ItemCode(), dicts_, agent_).get());
}

int32_t ImportColumns::ColumnOf(const std::string& name) const {
  const int32_t p = name.empty() ? -1 : Props().IndexOf(name);
  // KJYWRID is a property but gets the same -1 as an unknown name, which also keeps it out of the
  // list Help prints.
  return p >= 0 && Props()[p].name != "KJYWRID" ? p : -1;
}

bool ImportColumns::Required(const std::string& name) const {
  if (name == "NSRID") return true;
  if (Taxpayers()) return name == "XM" || name == "ZZLX" || name == "ZZHM" || name == "GJ";
  // SDXM belongs to the key but may be left out: a return import accepts a single value for it,
  // ItemCode().
  return name == "SDYF";
}

bool ImportColumns::Identifies(const std::string& name) const {
  return name == "NSRID" || (!Taxpayers() && (name == "SDYF" || name == "SDXM"));
}

// Has to name the same columns Problem has a branch for; a column tested there but not named here
// would be announced as unchecked.
bool ImportColumns::Checked(const std::string& name) const {
  if (Taxpayers()) return name == "ZZLX" || name == "GJ";
  return name == "SDXM" || name == "SKFDFS" || name == "YXLZJZBL" || name == "SYGS" || name == "SDYF";
}

// An unchecked column gives an empty text, the same answer as a valid value; Checked tells the two
// apart.
std::string ImportColumns::Problem(const std::string& name, const std::string& value) const {
  auto check = [&](const CodeTable& table, const char* what) {
    return table.HasCode(value) ? std::string() : Format("%s不是有效的%s代码。", value.c_str(), what);
  };
  if (Taxpayers()) {
    if (name == "ZZLX") return check(dicts_.documentTypes, "证件类型");
    if (name == "GJ") return check(dicts_.countries, "国家或地区");
    return {};
  }
  if (name == "SDXM") {
    // Being a known income item is not enough: a bonus import takes dicts_.bonusCode alone, a wage
    // import dicts_.wageCode alone.
    if (value != ItemCode()) return Format("%s不是本报表的所得项目，应为%s。", value.c_str(), ItemCode().c_str());
    return {};
  }
  if (name == "SKFDFS") return check(dicts_.burdenModes, "税款负担方式");
  if (name == "YXLZJZBL") return check(dicts_.donationKinds, "捐赠扣除方式");
  if (name == "SYGS") return check(dicts_.formulaKinds, "计算公式");
  if (name == "SDYF" && !Month::Parse(value))
    return Format("%s不是yyyymm格式的月份。", value.c_str());
  return {};
}

std::string ImportColumns::Help() const {
  // Has to name the same four columns as kIncomeParts in the header.
  const std::string incomeParts = "JNSDJNZF + JNSDJWZF + JWSDJNZF + JWSDJWZF";
  std::string out;
  if (Taxpayers()) {
    out = "taxpayers: the register, one row per taxpayer of the current agent (NSRID).\n"
          "A taxpayer already in the register gets the columns the file gives and keeps\n"
          "the others. It qualifies for filing unless ZTBH, SFWJRY or ECSBBZ say otherwise.\n";
  } else {
    out = Format("%s: the %s returns (income item %s), one row per taxpayer and month\n"
                 "(NSRID, SDYF) of a taxpayer in the register. A return already stored gets the\n"
                 "columns the file gives and keeps the others. Without an SRE column, or with\n"
                 "an empty SRE field, the income is the sum of the payer components\n"
                 "%s (as stored after the import).\n",
                 kind_ == ImportKind::Bonus ? "bonus" : "wages",
                 kind_ == ImportKind::Bonus ? "annual one-time bonus" : "monthly wage", ItemCode().c_str(),
                 incomeParts.c_str());
  }
  auto note = [&](const std::string& name) -> std::string {
    if (name == "ZZLX") return CodeList(dicts_.documentTypes);
    if (name == "GJ") return "ISO 3166 numeric: " + CodeList(dicts_.countries, 4);
    if (name == "LHSJ") return "arrival date, yyyy-mm-dd";
    if (name == "ZTBH") return "0 qualifies";
    if (name == "SFWJRY" || name == "ECSBBZ") return "1 qualifies";
    if (name == "SDYF") return "the month, yyyymm";
    if (name == "SDXM") return "only the report's own item";
    if (name == "SRE") return "the sum " + incomeParts;
    if (name == "SKFDFS") return CodeList(dicts_.burdenModes);
    if (name == "YXLZJZBL") return CodeList(dicts_.donationKinds);
    if (name == "SYGS") return CodeList(dicts_.formulaKinds, 5);
    if (name == "FYKCBZ") return "the income item's standard deduction";
    return {};
  };
  // The row and Props() share their indexes, so p below serves for both name and value. rowRef
  // keeps the object behind row alive during the loop.
  Ref<IBusinessObject> rowRef = NewRow();
  const TBusinessObject& row = *rowRef->GetObject();
  out += "  column      required or default\n";
  for (int32_t p = 0; p < Props().Count(); ++p) {
    const std::string& name = Props()[p].name;
    if (ColumnOf(name) < 0) continue;
    std::string given = "required";
    if (!Required(name)) {
      const PropValue v = row.GetPropValue(p);
      // A date that is not required is shown as "default: none" whatever the new row holds in it.
      const bool date = Props()[p].kind == PropKind::Date;
      const std::string text = date ? std::string() : PropValueText(v);
      // SRE of a return is settled before the row's own value is considered, because the import
      // sums the components when the file gives no income.
      given = name == "SRE" && !Taxpayers() ? "default: sum"
              : !text.empty()               ? "default: " + text
              : date                        ? "default: none"
                                            : "default: empty";
    }
    const std::string n = note(name);
    // A column without a note leaves padding at the end, which the loop strips: XM in a taxpayer
    // import ends right after "required". The line cannot run empty, since the name and the
    // default text are not blank.
    std::string line = Format("  %-10s  %-15s  %s", name.c_str(), given.c_str(), n.c_str());
    while (line.back() == ' ') line.pop_back();
    out += line + "\n";
  }
  return out;
}

}  // namespace kq::host
