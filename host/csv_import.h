// Importing the host's register of taxpayers and its monthly wage and bonus
// returns from CSV files. The header row names the columns by property
// name (ImportColumnsHelp lists them). The file is read as it is stored:
// row by row, each checked and stored at once inside one transaction, so a
// file of any length takes little memory. Every bad row is reported by line
// and field, and a file with any is rolled back: it is stored whole or not
// at all.
#pragma once

#include <string>
#include <vector>

#include "host/text_encoding.h"

namespace kq::host {

enum class ImportKind { Taxpayers, Wages, Bonus };

// "taxpayers", "wages" or "bonus"; false for any other word.
[[nodiscard]] bool ParseImportKind(const std::string& word, ImportKind& kind);

struct ImportOptions {
  TextEncoding encoding = TextEncoding::Auto;  // how the file's text is encoded
};

struct ImportIssue {
  int line = 0;       // line of the file, from 1 (the header is line 1); 0: the file as a whole
  std::string field;  // the column, empty when the row as a whole is bad
  std::string reason;
};

struct ImportResult {
  int stored = 0;                   // rows stored: added + replaced
  int added = 0;                    // rows that were not stored before
  int replaced = 0;                 // rows that existed and got the file's columns
  std::vector<ImportIssue> issues;  // every bad row; nothing stored when any
  bool ok() const { return issues.empty(); }
  // One line per issue: "<file>第<line>行，<field>：<reason>".
  std::string Report(const std::string& file) const;
};

// Imports the file at path into the running host's database, read in pieces
// through kq::Files(); a file that cannot be opened or read is refused with
// the file system's reason, nothing of it stored.
ImportResult ImportCsvFile(ImportKind kind, const std::string& path, const ImportOptions& options = {});
// The same for the file's text.
ImportResult ImportCsvText(ImportKind kind, const std::string& text, const ImportOptions& options = {});

// The columns a kind of file takes, which are required and what the others
// default to (the text of `kqhost import --help`).
std::string ImportColumnsHelp(ImportKind kind);

}  // namespace kq::host
