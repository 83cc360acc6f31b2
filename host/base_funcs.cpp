/*
 * Supplies the helpers for text, months, amounts, ids and files. Lists of files travel as one text
 * with a line for each name: ListFiles and Unzip build it with JoinLines, and Zip takes it apart
 * with SplitLines. RoundTo and FormatAmount share RoundAmount, so they treat halves alike. The
 * object keeps state between calls: Zip and Unzip clear lastError_ and hand it on for the reason
 * of a failure, and NewTimeStamp remembers its last answer.
 */
#include "host/base_funcs.h"

#include <fcntl.h>
#include <fnmatch.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <filesystem>
#include <random>
#include <vector>

#include "host/calendar.h"
#include "host/zip_files.h"
#include "kq/base/file_system.h"
#include "kq/base/format.h"
#include "kq/base/month.h"
#include "kq/base/text.h"
#include "kq/errors.h"

#include "host/print_data_set.h"

namespace kq::host {

Ref<IPrintDataSet> BaseFuncs::NewPrintDataSet() { return MakeRef<PrintDataSet>(); }

// Answers the month of a "yyyymmdd" text, or 0 when it is no real date. The digit check comes
// first because std::stoi would throw on other text.
int32_t BaseFuncs::MonthOfDateText(const std::string& text) {
  if (text.size() != 8 || text.find_first_not_of("0123456789") != std::string::npos) return 0;
  const int year = std::stoi(text.substr(0, 4)), month = std::stoi(text.substr(4, 2)), day = std::stoi(text.substr(6, 2));
  if (month < 1 || month > 12 || day < 1) return 0;
  static const int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
  // The sum is compared before the ?: chooses: "20140229" has 29 > 28 and gives 0, "20000229" has
  // 29 <= 29 and gives 2.
  return day <= kDays[month - 1] + (month == 2 && leap ? 1 : 0) ? month : 0;
}
namespace fs = std::filesystem;
namespace {

// One generator for the process, seeded at the first call; the process id goes into the seed
// beside the random device.
std::mt19937_64& Random() {
  static std::mt19937_64 rng = [] {
    std::random_device rd;
    std::seed_seq seq{rd(), rd(), rd(), rd(), static_cast<unsigned>(::getpid())};
    return std::mt19937_64(seq);
  }();
  return rng;
}

// Takes both LF and CR LF line ends and drops empty lines, so "a\r\n\r\nb\n" gives "a" and "b".
std::vector<std::string> SplitLines(const std::string& text) {
  std::vector<std::string> out;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(start, end - start);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (!line.empty()) out.push_back(line);
    start = end + 1;
  }
  return out;
}

std::string JoinLines(const std::vector<std::string>& lines) {
  std::string out;
  for (const std::string& l : lines) {
    if (!out.empty()) out += "\r\n";
    out += l;
  }
  return out;
}

}  // namespace

double RoundAmount(double value, int decimals) {
  // Exact integer arithmetic on the stored ten-thousandths.
  int64_t stored = static_cast<int64_t>(std::nearbyint(value * 10000.0));
  if (decimals >= 4) return static_cast<double>(stored) / 10000.0;
  int64_t unit = 1;
  // Negative decimals round to tens, hundreds and so on: -2 makes unit 1000000, which is 100 in
  // ten-thousandths. The bound of -14 keeps unit at 10^18 or less, which int64_t still holds.
  for (int k = std::max(decimals, -14); k < 4; ++k) unit *= 10;
  int64_t q = stored / unit, r = stored % unit;
  if ((r < 0 ? -r : r) * 2 >= unit) q += stored < 0 ? -1 : 1;
  return static_cast<double>(q * unit) / 10000.0;
}

void BaseFuncs::AddParam(std::string& list, const std::string& name, const std::string& value) {
  list += name + "=" + value + ";";
}

std::string BaseFuncs::ListFiles(const std::string& folder, const std::string& mask) {
  std::vector<std::string> names;
  std::error_code ec;
  // With the error code, a folder that cannot be opened gives an empty list instead of an
  // exception.
  for (const auto& entry : fs::directory_iterator(folder, ec)) {
    if (!entry.is_regular_file(ec)) continue;
    std::string name = entry.path().filename().string();
    if (fnmatch(mask.empty() ? "*" : mask.c_str(), name.c_str(), 0) == 0) names.push_back(name);
  }
  // Directory order is unspecified; sorting makes the answer repeatable.
  std::sort(names.begin(), names.end());
  return JoinLines(names);
}

std::string BaseFuncs::NewUniqueId() {
  uint64_t hi = Random()(), lo = Random()();
  hi = (hi & ~0xF000ull) | 0x4000ull;                          // version 4
  lo = (lo & 0x3FFFFFFFFFFFFFFFull) | 0x8000000000000000ull;  // variant
  return Format("%08X-%04X-%04X-%04X-%012llX", static_cast<unsigned>(hi >> 32),
                static_cast<unsigned>((hi >> 16) & 0xFFFF), static_cast<unsigned>(hi & 0xFFFF),
                static_cast<unsigned>(lo >> 48), static_cast<unsigned long long>(lo & 0xFFFFFFFFFFFFull));
}

std::string BaseFuncs::NewTempFileName(const std::string& extension) {
  std::string ext = extension.empty() || extension[0] == '.' ? extension : "." + extension;
  // Made at once (0600, exclusively), so the name is ours.
  std::string path;
  // The file already exists, empty of any later content, when the name is returned.
  const Status made = Files().CreateTempFile(workDir_, "kq", ext, &path);
  if (!made.ok()) throw Error("cannot create a temporary file in " + workDir_ + ": " + made.text());
  return path;
}

std::string BaseFuncs::FormatMonthText(const std::string& month, const std::string& pattern) {
  const std::optional<Month> parsed = Month::ParsePrefix(month);
  if (!parsed) return month;
  const int y = parsed->year(), m = parsed->month();
  std::string out;
  for (size_t i = 0; i < pattern.size();) {
    // The longer patterns are tested first, else "yyyy" would be taken as "yy" twice. For March
    // 2014, "yyyy-m" gives "2014-3" and "yymm" gives "1403".
    if (SameTextAt(pattern, i, "yyyy")) {
      out += Format("%04d", y);
      i += 4;
    } else if (SameTextAt(pattern, i, "yy")) {
      out += Format("%02d", y % 100);
      i += 2;
    } else if (SameTextAt(pattern, i, "mm")) {
      out += Format("%02d", m);
      i += 2;
    } else if (SameTextAt(pattern, i, "m")) {
      out += Format("%d", m);
      i += 1;
    } else {
      out += pattern[i++];
    }
  }
  return out;
}

DateTime BaseFuncs::MonthStart(const std::string& month) { return Month::Of(month).FirstDay(); }

DateTime BaseFuncs::MonthEnd(const std::string& month) { return Month::Of(month).LastDay(); }

int32_t BaseFuncs::YearOf(DateTime date) { return YearOfDate(date); }

double BaseFuncs::RoundTo(double value, int32_t decimals) { return RoundAmount(value, decimals); }

// Rounding comes before printing because "%.2f" works on the binary value: 1.005 lies just below
// the half and would print as 1.00, while RoundAmount makes it 1.01.
std::string BaseFuncs::FormatAmount(double value) { return Format("%.2f", RoundAmount(value, 2)); }

std::string BaseFuncs::XmlEscape(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  // A single pass over the source never meets its own output, so the "&" of an added "&lt;" is not
  // escaped again.
  for (char c : text) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      case '\'': out += "&apos;"; break;
      default: out += c;
    }
  }
  return out;
}

std::string BaseFuncs::NormalizeIdNumber(const std::string& text) {
  // Full-width forms (U+FF01 to U+FF5E, typed with a Chinese input method)
  // become ASCII; spaces, including the ideographic space, go; letters are
  // upper case.
  std::string out;
  for (size_t i = 0; i < text.size();) {
    unsigned char c = static_cast<unsigned char>(text[i]);
    if (c == 0xEF && i + 2 < text.size()) {
      // Puts the code point together from its three UTF-8 bytes: EF BC B8 gives U+FF38, and 0xFF38
      // - 0xFF01 + 0x21 is 0x58, "X". Other characters starting with EF fall through and are
      // copied byte by byte.
      unsigned cp = ((c & 0x0Fu) << 12) | ((static_cast<unsigned char>(text[i + 1]) & 0x3Fu) << 6) |
                    (static_cast<unsigned char>(text[i + 2]) & 0x3Fu);
      if (cp >= 0xFF01 && cp <= 0xFF5E) {
        char a = static_cast<char>(cp - 0xFF01 + 0x21);
        out += AsciiUpper(a);
        i += 3;
        continue;
      }
    }
    if (c == 0xE3 && text.compare(i, 3, "\xE3\x80\x80") == 0) {  // U+3000
      i += 3;
      continue;
    }
    if (c == ' ' || c == '\t' || c == '\r' || c == '\n') {
      ++i;
      continue;
    }
    out += AsciiUpper(static_cast<char>(c));
    ++i;
  }
  return out;
}

std::string BaseFuncs::DateText(DateTime date) { return FormatDateTime("yyyy-mm-dd", date); }

std::string BaseFuncs::NewTimeStamp() {
  // Fresh: never the same text twice, even within one second.
  DateTime t = Now();
  std::string stamp = DateTimeText(t, true);
  // Compares texts, so it relies on the format sorting in time order. DateTime counts days, so the
  // step is one second; three calls within one second give that second and the two after it.
  while (stamp <= lastTimeStamp_) {
    t += 1.0 / 86400.0;
    stamp = DateTimeText(t, true);
  }
  lastTimeStamp_ = stamp;
  return stamp;
}

bool BaseFuncs::Zip(const std::string& archive, const std::string& files) {
  lastError_.clear();
  return ZipFiles(archive, SplitLines(files), &lastError_);
}

bool BaseFuncs::Unzip(const std::string& archive, const std::string& folder, std::string& files) {
  lastError_.clear();
  std::vector<std::string> extracted;
  uint64_t limit = 0;
  // When no limit can be had, the && skips the extraction, and files ends up empty.
  bool ok = UnzipLimit(settings_.get(), limit, &lastError_) && UnzipFiles(archive, folder, extracted, &lastError_, limit);
  files = JoinLines(extracted);
  return ok;
}

// Fields count from 1: field 2 of "a;b;c" is "b". A number below 1 or past the last field gives
// "".
std::string BaseFuncs::FieldOf(const std::string& text, const std::string& delimiter, int32_t n) {
  if (n < 1) return "";
  // An empty delimiter is found at every position without moving start on, so the whole text
  // counts as the one field.
  if (delimiter.empty()) return n == 1 ? text : "";
  size_t start = 0;
  for (int32_t k = 1;; ++k) {
    size_t end = text.find(delimiter, start);
    if (k == n) return text.substr(start, end == std::string::npos ? std::string::npos : end - start);
    if (end == std::string::npos) return "";
    start = end + delimiter.size();
  }
}

}  // namespace kq::host
