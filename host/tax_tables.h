// The monthly tax tables of wages and salaries by period (data/tax_tables.csv).
// Lookups take no allocation: the month is read once and the period picked
// by comparison.
#pragma once

#include <string>
#include <vector>

#include "kq/base/month.h"

namespace kq::host {

struct TaxBracket {
  double notExceeding;  // the bracket's upper bound, included; +infinity on the top bracket
  double ratePercent;
  double quickDeduction;
};

// A progressive table: brackets by ascending bound, the last one open.
class TaxTable {
 public:
  // The bracket of amount: the first whose bound is not below it.
  const TaxBracket& BracketOf(double amount) const;
  bool Empty() const { return brackets_.empty(); }
  void Add(const TaxBracket& b) { brackets_.push_back(b); }
  const std::vector<TaxBracket>& Brackets() const { return brackets_; }

 private:
  std::vector<TaxBracket> brackets_;
};

struct TaxPeriod {
  Month firstMonth;  // 000101 when open
  Month lastMonth;   // 999912 when open
  TaxTable beforeTax;  // kind 3
  TaxTable afterTax;   // kind 2
};

class TaxTableSet {
 public:
  // Reads dir + "tax_tables.csv"; raises kq::Error with the file and line of
  // a bad row (bounds not ascending, no open top bracket, overlapping
  // periods, a period without both kinds).
  static TaxTableSet Load(const std::string& dir);

  // The table of kind 2 or 3 for the month; null for any other kind or when
  // there are no tables.
  const TaxTable* TableOf(int kind, Month month) const;
  const std::vector<TaxPeriod>& Periods() const { return periods_; }

 private:
  std::vector<TaxPeriod> periods_;  // by ascending first month
};

}  // namespace kq::host
