// The monthly tax tables of wages and salaries the bureau checks a row's tax
// against (data/bureau/tax_tables.csv): per period of months, brackets of
// the taxable amount, each with its rate and quick deduction.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace kq::bureau {

struct TaxBracket {
  std::optional<int64_t> notExceeding;  // ten-thousandths; none on the top bracket
  int64_t ratePercent = 0;
  int64_t quickDeduction = 0;  // ten-thousandths
};

struct MonthTable {
  int firstMonth = 0;       // yyyymm, 0: open
  int lastMonth = 999999;   // yyyymm
  std::vector<TaxBracket> brackets;  // ascending
  // The bracket of a taxable amount (ten-thousandths).
  const TaxBracket& BracketOf(int64_t amount) const;
};

class RateTables {
 public:
  // Reads the CSV file; raises std::runtime_error naming the file and line
  // of what it cannot read.
  static RateTables Load(const std::string& path);
  // Calls f on the tables in force in some month from `from` to `to`
  // (yyyymm), in order, until it returns true: whether it did.
  template <class F>
  bool AnyDuring(int from, int to, F f) const {
    for (const MonthTable& t : tables_)
      if (t.firstMonth <= to && from <= t.lastMonth && f(t)) return true;
    return false;
  }

 private:
  std::vector<MonthTable> tables_;
};

}  // namespace kq::bureau
