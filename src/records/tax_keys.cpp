/*
 * Builds the text keys that name prior wage and bonus items by period and detail rows by their
 * parts, and compares and hashes the latter. Prior keys share one layout, and the ways of making
 * them differ in where the two days come from: given dates, the calendar or the host. For detail
 * rows, Text, Is and Hash of DetailKey must agree on the same pieces and separators, because a row
 * is looked up by a hash of the searched text and then confirmed by Is.
 */
#include "src/records/tax_keys.h"

#include <charconv>
#include <cstring>
#include <optional>

#include "kq/base/format.h"
#include "kq/base/month.h"
#include "kq/base/text_hash.h"
#include "src/frame/services.h"

namespace kq {

namespace {

// Appends the day "yyyymmdd" as FormatDateTime writes it, without parsing
// the pattern (a key is made for every row).
void AppendDay(std::string& text, DateTime d) {
  int year = 0, month = 0, day = 0;
  DecodeDate(d, year, month, day);
  // Four digits hold 0 to 9999. A year of 10000 would give '0' + 10, which is no digit, so the
  // formatter writes such dates.
  if (year < 0 || year > 9999) {
    text += FormatDateTime("yyyymmdd", d);
    return;
  }
  const char digits[8] = {static_cast<char>('0' + year / 1000),       static_cast<char>('0' + year / 100 % 10),
                          static_cast<char>('0' + year / 10 % 10),    static_cast<char>('0' + year % 10),
                          static_cast<char>('0' + month / 10),        static_cast<char>('0' + month % 10),
                          static_cast<char>('0' + day / 10),          static_cast<char>('0' + day % 10)};
  text.append(digits, sizeof digits);
}

}  // namespace

std::string PriorDataKey(const std::string& nsrid, const std::string& sdxm, DateTime first, DateTime last) {
  std::string key;
  // 19 is the two separators here plus "yyyymmdd_yyyymmdd", 8 + 1 + 8.
  key.reserve(nsrid.size() + sdxm.size() + 19);
  key.append(nsrid).append(1, '_').append(sdxm).append(1, '_');
  AppendDay(key, first);
  key += '_';
  AppendDay(key, last);
  return key;
}

bool AppendMonthDays(std::string& key, std::string_view month) {
  const std::optional<Month> m = Month::ParsePrefix(month);
  // Returns before key is touched, so a caller still has its own text on failure.
  if (!m) return false;
  // The digits are the month's own: ParsePrefix took the six as they stand.
  const int days = m->Days();
  const std::string_view ym = month.substr(0, 6);
  // "201202" appends "20120201_20120229": the month twice, with 01 and then its number of days.
  key.append(ym).append("01_", 3).append(ym);
  key += static_cast<char>('0' + days / 10);
  key += static_cast<char>('0' + days % 10);
  return true;
}

std::string PriorMonthKey(const std::string& nsrid, const std::string& sdxm, const std::string& month) {
  std::string key;
  key.reserve(nsrid.size() + sdxm.size() + 19);
  key.append(nsrid).append(1, '_').append(sdxm).append(1, '_');
  if (AppendMonthDays(key, month)) return key;
  // No month: the host refuses the text.
  Ref<IBaseFuncs> funcs = BaseFuncs();
  // The partly built key is dropped and the whole key is made again from the host's dates.
  return PriorDataKey(nsrid, sdxm, funcs->MonthStart(month), funcs->MonthEnd(month));
}

std::string PriorYearKey(const std::string& nsrid, const std::string& sdxm, int32_t year) {
  return PriorYearKey(nsrid, sdxm, PriorYearDays(year));
}

std::string PriorYearKey(std::string_view nsrid, std::string_view sdxm, std::string_view yearDays) {
  std::string key;
  key.reserve(nsrid.size() + sdxm.size() + yearDays.size() + 2);
  key.append(nsrid).append(1, '_').append(sdxm).append(1, '_');
  return key.append(yearDays);
}

std::string PriorYearDays(int32_t year) {
  Ref<IBaseFuncs> funcs = BaseFuncs();
  std::string days;
  days.reserve(17);
  AppendDay(days, funcs->MonthStart(Month(year, 1).Text()));
  days += '_';
  AppendDay(days, funcs->MonthEnd(Month(year, 12).Text()));
  return days;
}

std::string DetailRowKey(int32_t kjywrid, const std::string& hzid, const std::string& sdxm,
                         const std::string& month) {
  // The DetailKey only views the arguments, so it must not outlive this statement.
  return DetailKey{kjywrid, hzid, sdxm, month, sdxm == SDXMDict()->WageCode()}.Text();
}

namespace {

// The agent's decimal text, as "%d" writes it.
struct AgentDigits {
  // The longest int32_t, "-2147483648", has 11 characters, so to_chars cannot run out of room. No
  // terminator is written; size marks the end.
  explicit AgentDigits(int32_t kjywrid) { size = static_cast<size_t>(std::to_chars(chars, chars + sizeof chars, kjywrid).ptr - chars); }
  std::string_view View() const { return {chars, size}; }
  char chars[12];
  size_t size;
};

// A key of up to this many characters is hashed from a copy on the stack.
constexpr size_t kShortKey = 96;

}  // namespace

std::string DetailKey::Text() const {
  const AgentDigits agent(kjywrid);
  std::string key;
  key.reserve(agent.size + hzid.size() + sdxm.size() + month.size() + 3);
  key.append(agent.View()).append(1, '_').append(hzid).append(1, '_').append(sdxm);
  // Agent 7, summary "A1", code "X" and month "201203" give "7_A1_X_201203" for a wages row and
  // "7_A1_X" for another.
  if (wage) key.append(1, '_').append(month);
  return key;
}

bool DetailKey::Is(std::string_view key) const {
  const AgentDigits agent(kjywrid);
  // Equal lengths are required first: this keeps end - part.size() in piece from going below zero,
  // and means that the agent's digits, compared last, start at 0.
  const size_t size = agent.size + hzid.size() + sdxm.size() + 2 + (wage ? month.size() + 1 : 0);
  if (key.size() != size) return false;
  // From the end: rows of one summary differ in the month and the item.
  size_t end = key.size();
  const auto piece = [&](std::string_view part, bool separated) {
    if (key.compare(end - part.size(), part.size(), part) != 0) return false;
    end -= part.size();
    if (!separated) return true;
    // Steps back over the separator, so end is where the next piece to the left stops.
    return key[--end] == '_';
  };
  if (wage && !piece(month, true)) return false;
  return piece(sdxm, true) && piece(hzid, true) && piece(agent.View(), false);
}

uint64_t DetailKey::Hash() const {
  const AgentDigits agent(kjywrid);
  const size_t size = agent.size + hzid.size() + sdxm.size() + 2 + (wage ? month.size() + 1 : 0);
  // The stack copy below has no bounds check of its own; this test is what keeps it within text.
  if (size > kShortKey) return DetailKeyHash(Text());
  char text[kShortKey];
  char* end = text;
  const auto put = [&end](std::string_view part) {
    std::memcpy(end, part.data(), part.size());
    end += part.size();
  };
  put(agent.View());
  *end++ = '_';
  put(hzid);
  *end++ = '_';
  put(sdxm);
  if (wage) {
    *end++ = '_';
    put(month);
  }
  // Only the size characters written are hashed, so size must count the same pieces that put
  // copies.
  return DetailKeyHash(std::string_view(text, size));
}

uint64_t DetailKeyHash(std::string_view key) {
  const auto fold = [](uint64_t h) { return static_cast<uint32_t>(h ^ (h >> 32)); };
  // "..._yyyymm": the hash of the rest plus the month's number.
  constexpr size_t kMonth = 7;
  const size_t n = key.size();
  // Seven characters or fewer leave nothing before the month, so the whole text is hashed. Any
  // longer key ending in "_" and six digits is split, whatever the digits mean; this does no harm,
  // since equal texts still hash equally.
  if (n <= kMonth || key[n - kMonth] != '_') return fold(TextHash(key));
  uint32_t digits = 0;
  for (size_t i = n - kMonth + 1; i < n; ++i) {
    if (key[i] < '0' || key[i] > '9') return fold(TextHash(key));
    digits = digits * 10 + static_cast<uint32_t>(key[i] - '0');
  }
  // "_201212" adds 2012 * 12 + 12 = 24156 and "_201301" adds 24157, so neighbours stay adjacent
  // across the year's end. The sum is made in 32 bits and wraps, which leaves the upper half of
  // the result zero.
  return fold(TextHash(key.substr(0, n - kMonth))) + digits / 100 * 12 + digits % 100;
}

int32_t YearOfMonth(const std::string& month) {
  Ref<IBaseFuncs> funcs = BaseFuncs();
  return funcs->YearOf(funcs->MonthStart(month));
}

std::string SqlDate(DateTime d) { return FormatDateTime("yyyy-mm-dd", d); }

bool SameMonthOfYear(const std::string& a, const std::string& b) {
  const std::optional<Month> x = Month::ParsePrefix(a);
  const std::optional<Month> y = Month::ParsePrefix(b);
  // Both must be present before either is read; the year is ignored, so "201103" matches "201203".
  return x && y && x->month() == y->month();
}

}  // namespace kq
