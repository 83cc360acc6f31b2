// kqhost import: the host's register of taxpayers and its monthly wage and
// bonus returns from CSV files, in UTF-8 or GBK.
#include <filesystem>
#include <iostream>
#include <sstream>

#include "app/commands.h"
#include "app/module_session.h"
#include "app/output.h"
#include "host/csv_import.h"
#include "kq/base/text.h"

namespace kq::app {

namespace {

// Field and reason pass through SafeText because nlohmann::json throws when it writes a string
// that is not valid UTF-8, and imported files may be in GBK.
nlohmann::json IssuesJson(const host::ImportResult& r) {
  nlohmann::json issues = nlohmann::json::array();
  for (const host::ImportIssue& i : r.issues)
    issues.push_back({{"line", i.line}, {"field", SafeText(i.field)}, {"reason", SafeText(i.reason)}});
  return issues;
}

struct ImportArgs {
  std::string kind;
  std::string file;
  std::string encodingWord;  // as given; encoding is what it names
  // Remains Auto unless the option's validator below changes it.
  host::TextEncoding encoding = host::TextEncoding::Auto;
};

int RunImport(const GlobalOptions& global, const ImportArgs& args) {
  // Set by ParseImportKind, and used after that call has succeeded.
  host::ImportKind kind;
  if (!host::ParseImportKind(args.kind, kind))
    return UsageError("import", "unknown kind '" + args.kind + "' (taxpayers, wages or bonus)");
  // A folder is tested for first to give it a message of its own; the next test would refuse it
  // too, but as a missing file.
  if (std::filesystem::is_directory(args.file)) return UsageError("import", args.file + " is a folder, not a file");
  if (!std::filesystem::is_regular_file(args.file)) return UsageError("import", "no file " + args.file);

  ModuleSession session(global, "import", DatabaseUse::Existing);
  if (int status = session.Start(); status != kExitOk) return status;
  // Runs after the session has started, since the rows go into the database that the session
  // opened.
  const host::ImportResult r = host::ImportCsvFile(kind, args.file, {args.encoding});
  if (!r.ok()) {
    // An issue without a line is the file's or the database's (a lock, a
    // failed commit), not a bad row's: said as the cause.
    std::string whole;
    // Decides the form of the error: with at least one bad row the message gives their number,
    // otherwise the collected causes.
    long long badRows = 0;
    for (const host::ImportIssue& i : r.issues) {
      if (i.line == 0)
        whole += (whole.empty() ? "" : "; ") + i.reason;
      else
        ++badRows;
    }
    // The report is split again so that each of its lines gets the program's prefix on standard
    // error.
    std::istringstream lines(SafeText(r.Report(args.file)));
    if (badRows > 0)
      for (std::string line; std::getline(lines, line);) std::cerr << "kqhost: " << line << "\n";
    const int status =
        badRows > 0 ? Failure(global, "nothing of " + args.file + " was stored (" + Counted(badRows, "bad row") + ")")
                    : Failure(global, "nothing of " + args.file + " was stored", 0, whole);
    // The issues go out as JSON with an empty text form, as the text reader has already had them
    // on standard error. The status was taken before this, so printing does not affect it.
    Print(global, {{"file", args.file}, {"stored", 0}, {"issues", IssuesJson(r)}}, "");
    return status;
  }
  Print(global,
        {{"file", args.file}, {"kind", args.kind}, {"stored", r.stored}, {"added", r.added}, {"replaced", r.replaced}},
        "Stored " + Counted(r.stored, "row") + " of " + args.file + ": " + std::to_string(r.added) + " added, " +
            std::to_string(r.replaced) + " replaced.\n");
  return kExitOk;
}

// Joins the fixed rules with the column list that the importer gives for each kind, so the help
// follows the importer. Newlines at the end are trimmed.
std::string ColumnsHelp() {
  const host::ImportKind kinds[] = {host::ImportKind::Taxpayers, host::ImportKind::Wages,
                                    host::ImportKind::Bonus};
  std::string text =
      "The header row names the columns by property name. Every row is checked: a bad\n"
      "row is reported by its line and field, and then nothing of the file is stored.\n"
      "A row that exists (the same taxpayer, or return of the same taxpayer, item and\n"
      "month) is replaced by the file's columns.\n";
  // A new import kind appears in the help once it is added to the array above.
  for (host::ImportKind kind : kinds) text += "\n" + host::ImportColumnsHelp(kind);
  while (!text.empty() && text.back() == '\n') text.pop_back();
  return text;
}

}  // namespace

CommandSetup AddImportCommand(CLI::App& root, const GlobalOptions& global) {
  CLI::App* sub = root.add_subcommand("import", "load taxpayers, wage returns or bonus returns from a CSV file");
  auto args = std::make_shared<ImportArgs>();
  sub->add_option("KIND", args->kind, "taxpayers, wages or bonus")->required();
  sub->add_option("FILE", args->file, "the CSV file")->required();
  // A word of our own rather than CLI11's choice list, so a wrong value reads
  // as a sentence.
  const CLI::Validator encodingWord(
      [args](std::string& word) -> std::string {
        // The validator also stores its finding: it sets the encoding while it checks the word.
        // CLI11 calls it just when the option is given, which leaves Auto in place otherwise.
        if (SameText(word, "utf-8") || SameText(word, "utf8")) args->encoding = host::TextEncoding::Utf8;
        else if (SameText(word, "gbk")) args->encoding = host::TextEncoding::Gbk;
        else return "'" + word + "' is no encoding kqhost reads (utf-8 or gbk)";
        // To CLI11 an empty string means the value is accepted; any other text is the error shown.
        return "";
      },
      "", "encoding");
  // The word itself is stored because the option needs a target; RunImport reads the encoding.
  sub->add_option("--encoding", args->encodingWord,
                  "utf-8 or gbk (default: UTF-8 when the file is valid UTF-8, else GBK)")
      ->check(encodingWord)
      ->type_name("utf-8|gbk");
  // Built while the commands are registered, so ColumnsHelp must work without a session.
  sub->footer(ColumnsHelp());
  return {sub, [&global, args]() { return RunImport(global, *args); }};
}

}  // namespace kq::app
