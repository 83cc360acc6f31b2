// Fuzz targets of the inputs that come from outside: CSV files, their
// import, kqhost calc's JSON, date texts, zip archives and the bureau's
// feedback packages with their members, the owed-tax files and the
// deduction feedback of the payment. Each target runs
// one input and checks what must hold for any input; libFuzzer drives them
// (libfuzzer_main.cpp) and the tests run them over seeded mutations.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace kq::fuzz {

struct Target {
  const char* name;
  // Runs one input: empty when everything held, else what went wrong.
  std::string (*run)(std::string_view input);
  // Good inputs to start mutating from.
  std::vector<std::string> (*seeds)();
  // Pieces of the format that mutations insert (quotes, separators, keys).
  std::vector<std::string> tokens;
};

const std::vector<Target>& Targets();
// The target of that name, or null.
const Target* FindTarget(std::string_view name);

// The targets, one file each.
extern const Target kCsvReaderTarget;
extern const Target kCsvImportTarget;
extern const Target kCalcTarget;
extern const Target kDateParseTarget;
extern const Target kUnzipTarget;
extern const Target kFeedbackPackageTarget;
extern const Target kFeedbackSbfkTarget;
extern const Target kFeedbackKkfkTarget;
extern const Target kFeedbackZffkTarget;
extern const Target kFeedbackFkxxTarget;
extern const Target kFeedbackZrrxxTarget;
extern const Target kOwedTaxTarget;
extern const Target kDeductionFeedbackTarget;

// An input in a form fit for a report: printable ASCII as is, other bytes
// as \xNN.
std::string Escaped(std::string_view input);

}  // namespace kq::fuzz
