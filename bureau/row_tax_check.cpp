#include "bureau/row_tax_check.h"

#include <algorithm>

#include "bureau/taxml_reader.h"

namespace kq::bureau {
namespace {

// The wage item's code; its rate follows the bracket of the row's own
// taxable amount (the bonus's follows a twelfth of it and the month's wage).
constexpr const char* kWageItem = "0101";
// The tax is rounded to cents: a cent of leeway.
constexpr int64_t kCent = 100;

// "yyyy-mm-dd" to yyyymm; fallback when the text is no date.
int MonthOf(const std::string& date, int fallback) {
  if (date.size() < 7 || date[4] != '-') return fallback;
  int month = 0;
  for (int i : {0, 1, 2, 3, 5, 6}) {
    if (date[i] < '0' || date[i] > '9') return fallback;
    month = month * 10 + (date[i] - '0');
  }
  return month;
}


}  // namespace

std::string RowTaxProblem(const DeclarationRow& row, const RateTables& rates) {
  // Named only when something is wrong (most rows are right).
  auto who = [&] { return "row " + std::to_string(row.xh) + " (" + row.nsrxm + "): "; };
  for (auto [name, value] : {std::pair{"ynssde", row.ynssde}, {"ynse", row.ynse}, {"sl1", row.sl1}, {"sskcs", row.sskcs}})
    if (value < 0) return who() + name + " " + AmountText(value) + " is negative";
  if (row.sl1 == 0) {
    if (row.ynse != 0) return who() + "ynse " + AmountText(row.ynse) + " at the rate 0";
    return {};
  }
  // sl1 is a fraction: a whole percent is a multiple of 100 ten-thousandths.
  const int64_t percent = row.sl1 % 100 == 0 ? row.sl1 / 100 : -1;
  std::string problem;
  const bool found = rates.AnyDuring(MonthOf(row.sdqjq, 0), MonthOf(row.sdqjz, 999999), [&](const MonthTable& table) {
    bool pair = false;
    for (const TaxBracket& b : table.brackets) pair = pair || (b.ratePercent == percent && b.quickDeduction == row.sskcs);
    if (!pair) return false;
    const __int128 full = static_cast<__int128>(row.ynssde) * percent / 100 - row.sskcs;
    if (row.ynse > std::max<__int128>(full, 0) + kCent) {
      problem = who() + "ynse " + AmountText(row.ynse) + " is more than ynssde " + AmountText(row.ynssde) + " at " +
                std::to_string(percent) + " % less " + AmountText(row.sskcs);
    } else if (row.sdxmdm == kWageItem) {
      const int64_t low = table.BracketOf(row.ynssde > kCent ? row.ynssde - kCent : 0).ratePercent;
      const int64_t high = table.BracketOf(row.ynssde + kCent).ratePercent;
      if (percent != low && percent != high)
        problem = who() + "ynssde " + AmountText(row.ynssde) + " is in the bracket of " + std::to_string(low) +
                  " %, not " + std::to_string(percent) + " %";
    }
    return true;
  });
  if (found) return problem;
  return who() + "the rate " + AmountText(row.sl1) + " with the quick deduction " + AmountText(row.sskcs) +
         " is no bracket of the tax table of " + row.sdqjq + " to " + row.sdqjz;
}

}  // namespace kq::bureau
