// What kqhost prints: results as text or JSON, failures, counted nouns and
// the JSON form of a record. Every text passes through SafeText, so bytes
// that are not UTF-8 (stored before the import checked them) never break
// an output.
//
// The rules every command keeps (a script relies on them):
// - With --json, exactly one JSON document goes to standard output for
//   every outcome. A failure is recorded (Failure, UsageError) and joins the
//   result printed after it as its member "error"; when nothing else is
//   printed, FinishOutput prints {"error": {...}} alone. Its code is never 0.
// - Every line on standard error starts with "kqhost:".
// - The exit status: 0 done (also "nothing to do", said), 1 the work failed
//   or was refused, 2 bad usage.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/cli.h"
#include "app/json_writer.h"

namespace kq::app {

// The error code of a failure of kqhost or the host itself (no module code)
// and of bad usage, in {"error": {"code"}}: the exit status they give.
constexpr int kCodeRefused = kExitFailure;
constexpr int kCodeUsage = kExitUsage;

// text with every byte sequence that is not UTF-8 replaced by U+FFFD.
std::string SafeText(const std::string& text);

// The text up to its first line break.
std::string FirstLine(const std::string& text);

// The lines of text joined by single spaces (a report in an error line).
std::string OneLine(const std::string& text);

// "1 row", "3 rows"; plural defaults to singular + "s".
std::string Counted(long long n, const std::string& singular, const std::string& plural = "");

// Whether this run prints JSON (set by main before any command runs; a
// parse error knows it from the words given).
void SetJsonOutput(bool json);
bool JsonOutput();

// How the list commands print their lists (--format, --no-header): a
// table for people, or CSV or TSV for a program.
enum class ListFormat { Text, Csv, Tsv };
struct ListOutput {
  ListFormat format = ListFormat::Text;
  bool header = true;
};
// The run's list output (set while the words are parsed).
ListOutput& TheListOutput();

// The result: the JSON with --json, else the text.
void Print(const GlobalOptions& options, const nlohmann::json& json, const std::string& text);

// Text that is a JSON document already (calc prints its rows so in both
// modes): printed as it is, and counted as this run's document.
void PrintDocument(const std::string& document);

// The elements of a long JSON array, written one value after another into
// the writer given (inside the array): by the printer, which prints them as
// they are written, or for a caller that wants the whole array.
using JsonElements = std::function<void(JsonWriter& array)>;

// Print with one long array made element by element and printed as it is
// made, so that it is never held whole: the member listKey of json (an
// object; the member takes its place in the key order), or the whole result
// when listKey is empty. The bytes are those of Print of the whole JSON.
// A recorded failure joins the object as "error"; a result that is a list
// itself then gives way to the failure's document.
void Print(const GlobalOptions& options, const nlohmann::json& json, const std::string& listKey,
           const JsonElements& list, const std::string& text);

// json with the array that list makes as its member listKey (or the array
// itself when listKey is empty): the array's text read back, for a caller
// that works on a short list.
nlohmann::json WithList(nlohmann::json json, const std::string& listKey, const JsonElements& list);

// A failure: "kqhost: <sentence>: <message> (code N)" and, when given,
// "kqhost: the database says: <cause>", on standard error; with --json it is
// recorded as {"error": {"code", "message", "cause"}}. Exit 1. code 0: a
// failure of kqhost or the host itself, reported with kCodeRefused.
int Failure(const GlobalOptions& options, const std::string& sentence, int code = 0,
            const std::string& message = "", const std::string& cause = "");

// A failure over many items (rows that break a rule): "kqhost: <sentence>:"
// and one line per item on standard error up to kShownItems, then "... and N
// more"; with --json the message holds the same bounded text and the
// member listKey of "error" the whole list (the items move into it, so a
// long list is not held twice). Exit 1.
constexpr size_t kShownItems = 20;
int ListFailure(const std::string& sentence, std::vector<std::string> items, const std::string& listKey);
// The bounded text of such a list: its first kShownItems items, each on a
// line, then "... and N more" for the rest.
std::string ShownItems(const std::vector<std::string>& items);

// Records a failure for the JSON document without a line on standard error:
// for a result whose text (on standard output) says what failed already.
void RecordFailure(int code, const std::string& message);
// Whether a failure was recorded in this run.
bool FailureRecorded();

// Ends the run's output: with --json, prints the recorded failure when no
// document was printed (or {"error"} for a failing status without one, or
// {} for a success that printed nothing). Returns status.
int FinishOutput(int status);

}  // namespace kq::app
