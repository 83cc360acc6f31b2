/*
 * Loads tax brackets by month range from a CSV file and finds the one an amount falls in. A row
 * whose range differs from the row before starts a new table, so the rows of one range must stand
 * together, with limits ascending because BracketOf takes the first match. A bad row throws with
 * its path and line, so no partial tables are returned.
 */
#include "bureau/rate_table.h"

#include <fstream>
#include <stdexcept>

#include "host/csv_reader.h"
#include "kq/base/decimal_text.h"

namespace kq::bureau {
namespace {

int64_t Scaled(const std::string& text, const std::string& where) {
  int64_t v = 0;
  if (ParseScaledDecimal(text, 4, v) != DecimalStatus::Ok) throw std::runtime_error(where + ": no amount: " + text);
  return v;
}

int MonthOr(const std::string& text, int open, const std::string& where) {
  // An empty month leaves that end open: Load passes 0 for the first and 999999 for the last.
  if (text.empty()) return open;
  if (text.size() != 6 || text.find_first_not_of("0123456789") != std::string::npos)
    throw std::runtime_error(where + ": no month: " + text);
  return std::stoi(text);
}

}  // namespace

const TaxBracket& MonthTable::BracketOf(int64_t amount) const {
  // Limits are inclusive, and a bracket without one takes any amount that reaches it.
  for (const TaxBracket& b : brackets)
    if (!b.notExceeding || amount <= *b.notExceeding) return b;
  return brackets.back();
}

RateTables RateTables::Load(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read the tax tables " + path);
  host::CsvReader reader(in, host::CsvOptions{.skipComments = true});
  host::CsvRecord rec;
  RateTables out;
  bool header = true;
  while (reader.Next(rec)) {
    if (header) {
      header = false;
      continue;
    }
    const std::string where = path + ":" + std::to_string(rec.line);
    if (rec.fields.size() != 5) throw std::runtime_error(where + ": not five fields");
    const int first = MonthOr(rec.fields[0], 0, where), last = MonthOr(rec.fields[1], 999999, where);
    if (out.tables_.empty() || out.tables_.back().firstMonth != first || out.tables_.back().lastMonth != last)
      out.tables_.push_back({first, last, {}});
    TaxBracket b;
    if (!rec.fields[2].empty()) b.notExceeding = Scaled(rec.fields[2], where);
    // Scaled gives "3" as 30000; the integer division brings it back to 3 and drops any decimals.
    b.ratePercent = Scaled(rec.fields[3], where) / 10000;
    b.quickDeduction = Scaled(rec.fields[4], where);
    out.tables_.back().brackets.push_back(b);
  }
  if (out.tables_.empty()) throw std::runtime_error("the tax tables " + path + " hold no table");
  return out;
}

}  // namespace kq::bureau
