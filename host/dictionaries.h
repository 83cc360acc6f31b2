// The values of the host's code dictionaries and tax tables, read from the
// data folder (data/dicts/*.csv, data/tax_tables.csv) at first use.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "host/code_table.h"
#include "host/tax_tables.h"
#include "kq/currency.h"

namespace kq::host {

struct IncomeItem {
  std::string code;
  std::string name;
  std::string bureauCode;
  std::string taxableItemCode;
  std::string reportName;
  bool expenseDeduction = true;
  Currency standardDeduction;
  bool taxTable = false;
  double flatRate = 0.2;  // a fraction
};

// The rate of an income item without a table (or not in the dictionary).
constexpr double kDefaultFlatRate = 0.2;

struct HostDictionaries {
  std::string dir;

  CodeTable reportCategories;
  std::string annualCode, otherCode;

  CodeTable incomeItemNames;
  std::vector<IncomeItem> incomeItems;
  std::string wageCode, bonusCode;
  std::string noExpenseDeductionCode;  // the first item without expense deduction

  CodeTable burdenModes;
  int hsCode = 0, bhsCode = 0, defdCode = 0, blfdCode = 0;
  CodeTable burdenModeBureauCodes;  // code: local code, name: bureau code

  CodeTable donationKinds;
  int fullCode = 0, cappedCode = 0, defaultDonationCode = 0;
  CodeTable donationBureauCodes;  // code: local code, name: bureau code

  CodeTable formulaKinds;

  CodeTable documentTypes;
  CodeTable documentBureauCodes;  // code: local code, name: bureau code

  CodeTable countries;

  TaxTableSet taxTables;

  // The income item of a code, or null; no allocation.
  const IncomeItem* IncomeItemOf(const std::string& code) const;
};

// Reads every dictionary of a data folder (with its trailing separator).
// Raises kq::Error naming the file and line of the first bad entry.
std::shared_ptr<const HostDictionaries> LoadDictionaries(const std::string& dir);

// The dictionaries of the running host's data folder (DataDir()), read once
// and read again when the folder changes.
std::shared_ptr<const HostDictionaries> CurrentDictionaries();

}  // namespace kq::host
