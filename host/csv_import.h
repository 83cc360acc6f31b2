// Importing the host's register of taxpayers and its monthly wage and bonus
// returns from CSV files. The header row names the columns by property
// name; every row is checked before anything is stored, and a file is
// stored in one transaction or not at all.
//
// Taxpayers: NSRID, XM, ZZLX, ZZHM, GJ required; LHSJ, NSRSBH, ZTBH, SFWJRY,
// ECSBBZ and the unit fields optional. A taxpayer already in the register
// gets the given columns.
// Wage and bonus returns: NSRID and SDYF required, any other property of a
// return item optional; SDXM defaults to the report's own income item. The
// taxpayer must be the current agent's. A return already stored for the
// taxpayer, item and month gets the given columns.
#pragma once

#include <string>
#include <vector>

namespace kq::host {

enum class ImportKind { Taxpayers, Wages, Bonus };

// "taxpayers", "wages" or "bonus"; false for any other word.
bool ParseImportKind(const std::string& word, ImportKind& kind);

struct ImportIssue {
  int line = 0;       // line of the file, from 1 (the header is line 1)
  std::string field;  // the column, empty when the row as a whole is bad
  std::string reason;
};

struct ImportResult {
  int stored = 0;                   // rows stored
  std::vector<ImportIssue> issues;  // every bad row; nothing stored when any
  bool ok() const { return issues.empty(); }
  // One line per issue: "<file>第<line>行，<field>：<reason>".
  std::string Report(const std::string& file) const;
};

// Imports the file at path into the running host's database.
ImportResult ImportCsvFile(ImportKind kind, const std::string& path);
// The same for the file's text.
ImportResult ImportCsvText(ImportKind kind, const std::string& text);

}  // namespace kq::host
