// What each kind of import file takes: its table and key, its columns (the
// properties of a taxpayer or of a return item), which of them are
// required, what a row that does not give a column holds, and which values
// are codes of a dictionary.
#pragma once

#include <string>

#include "host/csv_import.h"
#include "host/dictionaries.h"
#include "kq/business_object.h"
#include "kq/base/business_object.h"

namespace kq::host {

// The four payer components of a return; their sum is the income (SRE) of
// a return that does not give it.
inline constexpr const char* kIncomeParts[] = {"JNSDJNZF", "JNSDJWZF", "JWSDJNZF", "JWSDJWZF"};

class ImportColumns {
 public:
  ImportColumns(ImportKind kind, const HostDictionaries& dicts, int32_t agent);

  bool Taxpayers() const { return kind_ == ImportKind::Taxpayers; }
  const char* Table() const;
  const char* Key() const;  // the key columns, "NSRID" or "NSRID, SDXM, SDYF"
  const PropList& Props() const;
  // A new row of the agent: what it holds in every column a file does not give.
  Ref<IBusinessObject> NewRow() const;

  // The property a header name fills; -1 when a file cannot give it (no
  // such property, or KJYWRID: the agent is always the current one).
  int32_t ColumnOf(const std::string& name) const;
  bool Required(const std::string& name) const;
  // A column of the key: it finds the stored row and is never replaced.
  bool Identifies(const std::string& name) const;
  // Whether Problem checks the column's values.
  bool Checked(const std::string& name) const;
  // What is wrong with the text a checked column's property took (a code
  // not in its dictionary, a month that is no "yyyymm", the other report's
  // income item); empty when nothing is.
  std::string Problem(const std::string& name, const std::string& value) const;

  // The columns for people: required ones, then the others with their defaults.
  std::string Help() const;

 private:
  const std::string& ItemCode() const;

  ImportKind kind_;
  const HostDictionaries& dicts_;
  int32_t agent_;
};

}  // namespace kq::host
