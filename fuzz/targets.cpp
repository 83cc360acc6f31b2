/*
 * Gathers the targets into one table, looks them up by name and makes raw input printable for
 * their reports.
 */
#include "fuzz/targets.h"

#include <cstdio>

namespace kq::fuzz {

const std::vector<Target>& Targets() {
  // Built at the first call, because it copies globals of other source files, which must be
  // constructed by then.
  static const std::vector<Target> targets = {
      kCsvReaderTarget,    kCsvImportTarget,    kCalcTarget,         kDateParseTarget,    kUnzipTarget,
      kFeedbackPackageTarget, kFeedbackSbfkTarget, kFeedbackKkfkTarget, kFeedbackZffkTarget, kFeedbackFkxxTarget,
      kFeedbackZrrxxTarget, kOwedTaxTarget, kDeductionFeedbackTarget};
  return targets;
}

const Target* FindTarget(std::string_view name) {
  for (const Target& t : Targets())
    if (name == t.name) return &t;
  return nullptr;
}

std::string Escaped(std::string_view input) {
  std::string out;
  for (unsigned char c : input) {
    // The backslash is escaped too, so "\x0A" in a report can only mean a byte.
    if (c >= 0x20 && c < 0x7F && c != '\\') {
      out += static_cast<char>(c);
    } else {
      char buf[5];
      std::snprintf(buf, sizeof buf, "\\x%02X", c);
      out += buf;
    }
  }
  return out;
}

}  // namespace kq::fuzz
