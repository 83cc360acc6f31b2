/*
 * Builds the host's code dictionaries from the CSV tables under dicts/ and caches the set for the
 * current data folder. Each table is checked through Codes; where it has a role column, the roles
 * then pick out the codes the program treats specially, so the data decides these codes. That
 * order matters: CodesByRole takes an empty code as not found yet and relies on Codes having
 * refused empty ones. The first bad row or missing role raises, so a set is handed out complete or
 * not at all.
 */
#include "host/dictionaries.h"

#include <cstdlib>

#include "host/data_files.h"
#include "kq/base/format.h"
#include "kq/errors.h"

namespace kq::host {
namespace {

const char* const kDicts = "dicts/";

// A column "role": each role in `roles` names exactly one row; returns the
// code of each role in the same order.
std::vector<std::string> CodesByRole(const DataTable& t, size_t codeCol, size_t roleCol,
                                     const std::vector<std::string>& roles) {
  std::vector<std::string> codes(roles.size());
  for (size_t r = 0; r < t.RowCount(); ++r) {
    const std::string& role = t.Field(r, roleCol);
    // A row without a role is an ordinary code.
    if (role.empty()) continue;
    size_t k = 0;
    while (k < roles.size() && roles[k] != role) ++k;
    if (k == roles.size()) t.Fail(r, Format("未知的角色%s。", role.c_str()));
    if (!codes[k].empty()) t.Fail(r, Format("角色%s出现了两次。", role.c_str()));
    codes[k] = t.Field(r, codeCol);
  }
  for (size_t k = 0; k < roles.size(); ++k)
    if (codes[k].empty()) throw Error(Format("%s：缺少角色为%s的代码。", t.File().c_str(), roles[k].c_str()));
  return codes;
}

// nameCol need not be the name column: some loaders pass the bureau_code column, which must then
// be filled in and unique as well. Each row is compared with all those before it, so that a code
// or a name leads back to a single row.
CodeTable Codes(const DataTable& t, size_t codeCol, size_t nameCol) {
  std::vector<CodeEntry> entries;
  for (size_t r = 0; r < t.RowCount(); ++r) {
    if (t.Field(r, codeCol).empty()) t.Fail(r, "代码不能为空。");
    if (t.Field(r, nameCol).empty()) t.Fail(r, "名称不能为空。");
    for (const CodeEntry& e : entries) {
      if (e.code == t.Field(r, codeCol)) t.Fail(r, Format("代码%s重复。", e.code.c_str()));
      if (e.name == t.Field(r, nameCol)) t.Fail(r, Format("名称%s重复。", e.name.c_str()));
    }
    entries.push_back({t.Field(r, codeCol), t.Field(r, nameCol)});
  }
  return CodeTable(std::move(entries));
}

// The code comes from the table itself, through CodesByRole or Field; its row is looked up only so
// that Fail can name the line. "12" gives 12, while "12a" is refused because strtol stops at the
// letter.
int WholeNumber(const DataTable& t, const std::string& code) {
  for (size_t r = 0; r < t.RowCount(); ++r) {
    if (t.Field(r, 0) != code) continue;
    char* end = nullptr;
    const long v = std::strtol(code.c_str(), &end, 10);
    if (*end != '\0') t.Fail(r, Format("代码%s必须是整数。", code.c_str()));
    return static_cast<int>(v);
  }
  return 0;
}

bool Flag(const DataTable& t, size_t row, size_t col) {
  const std::string& s = t.Field(row, col);
  // Only the exact texts pass; an empty field is refused and does not count as 0.
  if (s != "0" && s != "1") t.Fail(row, Format("%s只能是0或1。", s.c_str()));
  return s == "1";
}

double Number(const DataTable& t, size_t row, size_t col) {
  const std::string& s = t.Field(row, col);
  char* end = nullptr;
  const double v = std::strtod(s.c_str(), &end);
  // For an empty text strtod returns 0 with end at the terminator, so the second test alone would
  // accept it.
  if (s.empty() || *end != '\0') t.Fail(row, Format("%s不是数字。", s.c_str()));
  return v;
}

// Codes with a name and a role, the roles' codes being whole numbers.
CodeTable NumberedRoles(const DataTable& t, const std::vector<std::string>& roles, std::vector<int*> out) {
  CodeTable table = Codes(t, 0, 1);
  const std::vector<std::string> codes = CodesByRole(t, 0, 2, roles);
  // out runs parallel to roles, with the same length and order; a mismatch would put a code into
  // the wrong field.
  for (size_t k = 0; k < roles.size(); ++k) *out[k] = WholeNumber(t, codes[k]);
  return table;
}

void LoadIncomeItems(const std::string& dir, HostDictionaries& d) {
  // Positions in the column list below; a column added or moved there must be changed here too.
  enum { kCode, kName, kRole, kBureau, kTaxable, kReport, kExpense, kStandard, kTable, kRate };
  DataTable t(dir, std::string(kDicts) + "income_items.csv",
              {"code", "name", "role", "bureau_code", "taxable_item_code", "report_name",
               "expense_deduction", "standard_deduction", "tax_table", "flat_rate_percent"});
  d.incomeItemNames = Codes(t, kCode, kName);
  // Both roles must be present in the file, each on one row; the result follows the order of the
  // list given.
  const std::vector<std::string> roles = CodesByRole(t, kCode, kRole, {"wage", "bonus"});
  d.wageCode = roles[0];
  d.bonusCode = roles[1];
  for (size_t r = 0; r < t.RowCount(); ++r) {
    IncomeItem item;
    item.code = t.Field(r, kCode);
    item.name = t.Field(r, kName);
    item.bureauCode = t.Field(r, kBureau);
    item.taxableItemCode = t.Field(r, kTaxable);
    item.reportName = t.Field(r, kReport);
    item.expenseDeduction = Flag(t, r, kExpense);
    item.standardDeduction = Currency::FromDouble(Number(t, r, kStandard));
    item.taxTable = Flag(t, r, kTable);
    // The file holds a percentage: 20 becomes 0.2.
    item.flatRate = Number(t, r, kRate) / 100.0;
    // The first item in file order that has no expense deduction supplies this code; it stays
    // empty when every item has one. This must come before the move below, which empties item.
    if (!item.expenseDeduction && d.noExpenseDeductionCode.empty()) d.noExpenseDeductionCode = item.code;
    d.incomeItems.push_back(std::move(item));
  }
}

void LoadDonationKinds(const std::string& dir, HostDictionaries& d) {
  DataTable t(dir, std::string(kDicts) + "donation_kinds.csv", {"code", "name", "role", "default", "bureau_code"});
  d.donationKinds = NumberedRoles(t, {"full", "capped"}, {&d.fullCode, &d.cappedCode});
  d.donationBureauCodes = Codes(t, 0, 4);
  // Exactly one row carries the default flag: a second one fails at its own line, and none at all
  // fails for the whole file after the loop.
  int defaults = 0;
  for (size_t r = 0; r < t.RowCount(); ++r)
    if (Flag(t, r, 3)) {
      if (++defaults > 1) t.Fail(r, "只能有一个默认的捐赠扣除方式。");
      d.defaultDonationCode = WholeNumber(t, t.Field(r, 0));
    }
  if (defaults == 0) throw Error(t.File() + "：缺少默认的捐赠扣除方式。");
}

void LoadDocumentTypes(const std::string& dir, HostDictionaries& d) {
  DataTable t(dir, std::string(kDicts) + "document_types.csv", {"code", "name", "bureau_code"});
  d.documentTypes = Codes(t, 0, 1);
  d.documentBureauCodes = Codes(t, 0, 2);
}

}  // namespace

// The pointer goes into incomeItems, so it is valid only while this object lives and the list is
// unchanged; an unknown code gives null.
const IncomeItem* HostDictionaries::IncomeItemOf(const std::string& code) const {
  for (const IncomeItem& item : incomeItems)
    if (item.code == code) return &item;
  return nullptr;
}

std::shared_ptr<const HostDictionaries> LoadDictionaries(const std::string& dir) {
  auto d = std::make_shared<HostDictionaries>();
  // CurrentDictionaries compares this with the current folder to decide whether to load again.
  d->dir = dir;
  {
    DataTable t(dir, std::string(kDicts) + "report_categories.csv", {"code", "name", "role"});
    d->reportCategories = Codes(t, 0, 1);
    const std::vector<std::string> codes = CodesByRole(t, 0, 2, {"annual", "other"});
    d->annualCode = codes[0];
    d->otherCode = codes[1];
  }
  LoadIncomeItems(dir, *d);
  {
    DataTable t(dir, std::string(kDicts) + "tax_burden_modes.csv", {"code", "name", "role", "bureau_code"});
    d->burdenModes = NumberedRoles(t, {"HS", "BHS", "DEFD", "BLFD"},
                                   {&d->hsCode, &d->bhsCode, &d->defdCode, &d->blfdCode});
    d->burdenModeBureauCodes = Codes(t, 0, 3);
  }
  LoadDonationKinds(dir, *d);
  {
    DataTable t(dir, std::string(kDicts) + "formula_kinds.csv", {"code", "name"});
    d->formulaKinds = Codes(t, 0, 1);
  }
  LoadDocumentTypes(dir, *d);
  {
    DataTable t(dir, std::string(kDicts) + "countries.csv", {"code", "name"});
    d->countries = Codes(t, 0, 1);
  }
  d->taxTables = TaxTableSet::Load(dir);
  return d;
}

// Loads on first use and again when the data folder's path changes; edits to files in the same
// folder are not noticed. A load that raises leaves the cached set as it was, and a caller still
// holding an older set keeps it alive through its shared pointer.
std::shared_ptr<const HostDictionaries> CurrentDictionaries() {
  static std::shared_ptr<const HostDictionaries> loaded;
  const std::string dir = DataDir();
  if (!loaded || loaded->dir != dir) loaded = LoadDictionaries(dir);
  return loaded;
}

}  // namespace kq::host
