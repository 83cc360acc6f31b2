// The keys of the rows an import has read so far, so that a row given twice
// in a file is found with the line where it was first given, in the same
// little memory for a file of any length.
//
// Most rows of a file add a row to the table, and SQLite gives an added row
// the next rowid (the largest + 1): the rows this file added are those above
// the largest rowid before it, and their lines follow from where each run of
// them started (rows added one after another from consecutive lines), so a
// file of new rows keeps one run and a row given twice is found by the
// table's own key. The keys of the other rows (one that replaced a stored
// row, one that was not stored) are kept with their lines in a table of the
// connection's temporary schema. Both live inside the import's transaction.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "host/sqlite_db.h"

namespace kq::host {

class ImportKeys {
 public:
  // keyColumns: the columns of the table's primary key.
  ImportKeys(SqliteDB& db, std::string table, std::vector<std::string> keyColumns);

  // Inside the import's transaction, before its first row. False with the
  // database's text in error.
  [[nodiscard]] bool Begin(std::string& error);
  // Right before the upsert of a row is stepped.
  void BeforeStore();
  // After the upsert of the row at line with the key's values (in the
  // order of keyColumns) has run; changed: it added or replaced a row.
  // Answers the line where the key was first given, 0 when this row is the
  // first, -1 when a statement failed (the database's text in error).
  [[nodiscard]] int Stored(int line, const std::vector<const std::string*>& key, bool changed, std::string& error);
  // The same for a row that was checked but is not stored.
  [[nodiscard]] int NotStored(int line, const std::vector<const std::string*>& key, std::string& error);
  // Before the commit: drops the temporary tables.
  [[nodiscard]] bool End(std::string& error);
  // Lets go of the values bound to the statements the cache keeps.
  void Release();

 private:
  [[nodiscard]] sqlite3_stmt* Statement(const std::string& sql, std::string& error);
  // The line of the row this file added as rowid; -1 on failure.
  [[nodiscard]] int AddedLine(int64_t rowid, std::string& error);
  // The rowid of the key's row of the table, none when there is none.
  [[nodiscard]] bool RowidOf(const std::vector<const std::string*>& key, std::optional<int64_t>& rowid,
                             std::string& error);

  SqliteDB& db_;
  std::string table_;
  std::vector<std::string> keyColumns_;
  std::string key_;             // the key's values as one text
  int64_t largestBefore_ = 0;   // the largest rowid of the table before the file
  int64_t lastAdded_ = 0;       // the rowid this file added last (largestBefore_ before the first)
  int64_t runEnd_ = -1;         // the rowid and line that would continue the current run
  int runEndLine_ = 0;
  sqlite3_stmt* enterKey_ = nullptr;
  sqlite3_stmt* keyLine_ = nullptr;
  sqlite3_stmt* enterRun_ = nullptr;
  sqlite3_stmt* runLine_ = nullptr;
  sqlite3_stmt* rowid_ = nullptr;
};

}  // namespace kq::host
