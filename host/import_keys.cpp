#include "host/import_keys.h"

#include <sqlite3.h>

#include <limits>
#include <optional>

#include "kq/base/format_sql.h"

namespace kq::host {
namespace {

// The keys of the rows that did not add a row, with the line of each; and
// where each run of added rows starts: its first rowid and that row's line.
constexpr const char* kCreateTables =
    "CREATE TEMP TABLE IF NOT EXISTS kq_import_keys (key BLOB PRIMARY KEY, line INTEGER NOT NULL) WITHOUT ROWID;"
    "DELETE FROM temp.kq_import_keys;"
    "CREATE TEMP TABLE IF NOT EXISTS kq_import_runs (start INTEGER PRIMARY KEY, line INTEGER NOT NULL);"
    "DELETE FROM temp.kq_import_runs";
constexpr const char* kDropTables = "DROP TABLE temp.kq_import_keys; DROP TABLE temp.kq_import_runs";
// A key not met before enters with its line; the line of a key met before
// is looked up.
constexpr const char* kEnterKey = "INSERT OR IGNORE INTO temp.kq_import_keys (key, line) VALUES (?1, ?2)";
constexpr const char* kKeyLine = "SELECT line FROM temp.kq_import_keys WHERE key = ?1";
constexpr const char* kEnterRun = "INSERT INTO temp.kq_import_runs (start, line) VALUES (?1, ?2)";
// The line of an added row: its run's line and how far into the run it is.
constexpr const char* kRunLine =
    "SELECT line + (?1 - start) FROM temp.kq_import_runs WHERE start <= ?1 ORDER BY start DESC LIMIT 1";

}  // namespace

ImportKeys::ImportKeys(SqliteDB& db, std::string table, std::vector<std::string> keyColumns)
    : db_(db), table_(std::move(table)), keyColumns_(std::move(keyColumns)) {}

sqlite3_stmt* ImportKeys::Statement(const std::string& sql, std::string& error) {
  return db_.Statements().Prepare(sql, error);
}

bool ImportKeys::Begin(std::string& error) {
  if (!db_.Exec(kCreateTables, {}, &error)) return false;
  std::string where;
  for (size_t i = 0; i < keyColumns_.size(); ++i)
    where += FormatSQL(i ? " AND %s = ?%d" : "%s = ?%d", {keyColumns_[i], static_cast<int>(i + 1)});
  enterKey_ = Statement(kEnterKey, error);
  keyLine_ = enterKey_ ? Statement(kKeyLine, error) : nullptr;
  enterRun_ = keyLine_ ? Statement(kEnterRun, error) : nullptr;
  runLine_ = enterRun_ ? Statement(kRunLine, error) : nullptr;
  rowid_ = runLine_ ? Statement(FormatSQL("SELECT rowid FROM %s WHERE %s", {table_, where}), error) : nullptr;
  sqlite3_stmt* largest = rowid_ ? Statement(FormatSQL("SELECT max(rowid) FROM %s", {table_}), error) : nullptr;
  if (!largest) return false;
  const bool read = sqlite3_step(largest) == SQLITE_ROW;
  if (read) largestBefore_ = sqlite3_column_int64(largest, 0);  // 0 for an empty table (NULL)
  else error = sqlite3_errmsg(db_.Handle());
  sqlite3_reset(largest);
  lastAdded_ = largestBefore_;
  runEnd_ = -1;
  return read;
}

void ImportKeys::BeforeStore() { sqlite3_set_last_insert_rowid(db_.Handle(), lastAdded_); }

int ImportKeys::Stored(int line, const std::vector<const std::string*>& key, bool changed, std::string& error) {
  const int64_t added = sqlite3_last_insert_rowid(db_.Handle());
  // An added row has a rowid it did not have before the upsert.
  if (changed && added > lastAdded_) {
    if (added != runEnd_ || line != runEndLine_) {
      const bool entered = sqlite3_bind_int64(enterRun_, 1, added) == SQLITE_OK &&
                           sqlite3_bind_int(enterRun_, 2, line) == SQLITE_OK && sqlite3_step(enterRun_) == SQLITE_DONE;
      if (!entered) error = sqlite3_errmsg(db_.Handle());
      sqlite3_reset(enterRun_);
      if (!entered) return -1;
    }
    lastAdded_ = added;
    runEnd_ = added < std::numeric_limits<int64_t>::max() ? added + 1 : -1;
    runEndLine_ = line + 1;
    return 0;
  }
  // A row added at a rowid below the others (SQLite picks one at random
  // once the largest is taken) is kept by its key, like a replaced one.
  if (!changed || added == lastAdded_) {
    std::optional<int64_t> rowid;
    if (!RowidOf(key, rowid, error)) return -1;
    if (rowid && *rowid > largestBefore_ && *rowid <= lastAdded_) return AddedLine(*rowid, error);
  }
  return NotStored(line, key, error);
}

int ImportKeys::NotStored(int line, const std::vector<const std::string*>& key, std::string& error) {
  key_.clear();
  for (const std::string* value : key) key_.append(value->data(), value->size() + 1);  // each with its NUL
  const bool entered =
      sqlite3_bind_blob(enterKey_, 1, key_.data(), static_cast<int>(key_.size()), SQLITE_STATIC) == SQLITE_OK &&
      sqlite3_bind_int(enterKey_, 2, line) == SQLITE_OK && sqlite3_step(enterKey_) == SQLITE_DONE;
  sqlite3_reset(enterKey_);
  if (!entered) {
    error = sqlite3_errmsg(db_.Handle());
    return -1;
  }
  if (sqlite3_changes(db_.Handle()) == 1) return 0;
  const bool found =
      sqlite3_bind_blob(keyLine_, 1, key_.data(), static_cast<int>(key_.size()), SQLITE_STATIC) == SQLITE_OK &&
      sqlite3_step(keyLine_) == SQLITE_ROW;
  const int first = found ? sqlite3_column_int(keyLine_, 0) : -1;
  if (!found) error = sqlite3_errmsg(db_.Handle());
  sqlite3_reset(keyLine_);
  return first;
}

int ImportKeys::AddedLine(int64_t rowid, std::string& error) {
  const bool found = sqlite3_bind_int64(runLine_, 1, rowid) == SQLITE_OK && sqlite3_step(runLine_) == SQLITE_ROW;
  const int line = found ? sqlite3_column_int(runLine_, 0) : -1;
  if (!found) error = sqlite3_errmsg(db_.Handle());
  sqlite3_reset(runLine_);
  return line;
}

bool ImportKeys::RowidOf(const std::vector<const std::string*>& key, std::optional<int64_t>& rowid,
                         std::string& error) {
  int rc = SQLITE_OK;
  for (size_t i = 0; i < key.size() && rc == SQLITE_OK; ++i)
    rc = sqlite3_bind_text(rowid_, static_cast<int>(i + 1), key[i]->data(), static_cast<int>(key[i]->size()),
                           SQLITE_STATIC);
  if (rc == SQLITE_OK) rc = sqlite3_step(rowid_);
  if (rc == SQLITE_ROW) rowid = sqlite3_column_int64(rowid_, 0);
  else if (rc != SQLITE_DONE) error = sqlite3_errmsg(db_.Handle());
  sqlite3_reset(rowid_);
  return rc == SQLITE_ROW || rc == SQLITE_DONE;
}

bool ImportKeys::End(std::string& error) {
  Release();
  return db_.Exec(kDropTables, {}, &error);
}

void ImportKeys::Release() {
  for (sqlite3_stmt* stmt : {enterKey_, keyLine_, enterRun_, runLine_, rowid_})
    if (stmt) sqlite3_clear_bindings(stmt);
}

}  // namespace kq::host
