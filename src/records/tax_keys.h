// The keys and months by which records and the manager find things: the host's prior wage and bonus
// items ("NSRID_SDXM_first_last", the period's days written yyyyMMdd) and the
// detail rows of a summary.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "kq/datetime.h"

namespace kq {

std::string PriorDataKey(const std::string& nsrid, const std::string& sdxm, DateTime first, DateTime last);
// The item of one month "yyyymm": its first and last day.
std::string PriorMonthKey(const std::string& nsrid, const std::string& sdxm, const std::string& month);
// Appends a month's days "yyyymm01_yyyymmdd" (the month of the first six
// characters "yyyymm" of a text, by the calendar); false, appending nothing,
// when they are no month.
bool AppendMonthDays(std::string& key, std::string_view month);
// The item of a tax year: 1 January to 31 December.
std::string PriorYearKey(const std::string& nsrid, const std::string& sdxm, int32_t year);
// The same with the year's days "yyyymmdd_yyyymmdd" already made.
std::string PriorYearKey(std::string_view nsrid, std::string_view sdxm, std::string_view yearDays);
// The part of that key after "NSRID_SDXM_": the year's days "yyyymmdd_yyyymmdd".
std::string PriorYearDays(int32_t year);

// A row's key: "%d_%s_%s_%s" (agent, summary, code, month) for a wages and
// salaries row, "%d_%s_%s" for any other item.
std::string DetailRowKey(int32_t kjywrid, const std::string& hzid, const std::string& sdxm,
                         const std::string& month);

// A row's key by its parts, compared and hashed as its text would be, so a
// search needs no text of the rows it passes.
struct DetailKey {
  int32_t kjywrid = 0;
  std::string_view hzid;
  std::string_view sdxm;
  std::string_view month;
  bool wage = false;  // written with the month

  std::string Text() const;
  // Whether key is this key's text (exactly, case-sensitive).
  bool Is(std::string_view key) const;
  // The hash of this key's text (DetailKeyHash of Text()).
  uint64_t Hash() const;
};
// The hash of a key's text, by which the detail collections index their
// rows: 32 bits. A wages row's key ends in its month "_yyyymm" and hashes as
// the rest of the key plus the month's number, so the months of a summary lie
// side by side in an index.
uint64_t DetailKeyHash(std::string_view key);

// The year of the month "yyyymm" (through the host's MonthStart).
int32_t YearOfMonth(const std::string& month);
// "yyyy-mm-dd", as dates are written in SQL.
std::string SqlDate(DateTime d);

// Two month texts name the same month of the year (of any year); false when
// either is no month.
bool SameMonthOfYear(const std::string& a, const std::string& b);

}  // namespace kq
