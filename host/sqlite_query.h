// A query over the SQLite connection; its rows are buffered when it opens
// (compactly: numbers as numbers), so that a failure shows at Open and the
// rows stay as they were read.
#pragma once

#include <memory>
#include <string>

#include "host/query_rows.h"
#include "host/read_ahead.h"
#include "host/sqlite_db.h"

namespace kq::host {

class SqliteQuery : public RefCounted<IDBQuery>, public IDBRowCells, public IDBForwardQuery, public IDBRowView {
 public:
  explicit SqliteQuery(Ref<SqliteDB> db);
  ~SqliteQuery() override;

  HResult QueryInterface(const Guid& iid, void** out) override;
  int32_t AddRef() override { return RefCounted::AddRef(); }
  int32_t Release() override { return RefCounted::Release(); }

  std::string LastErrorText() override { return error_; }
  int32_t RecordCount() override { return forward_ ? -1 : static_cast<int32_t>(rows_->Count()); }
  int32_t FieldCount() override { return static_cast<int32_t>(rows_->Columns()); }
  Ref<IDBFieldDefs> FieldDefs() override;
  Ref<IDBFields> Fields() override;
  void SetSQL(const std::string& sql) override { sql_ = sql; }
  [[nodiscard]] bool Open() override;
  [[nodiscard]] bool OpenSQL(const std::string& sql) override;
  bool IsEmpty() override { return RowCount() == 0; }
  bool Eof() override { return row_ >= RowCount(); }
  void Next() override;

  int32_t CellKind(int32_t index) override;
  Currency CellCurrency(int32_t index) override;
  int32_t CellInteger(int32_t index) override;
  std::string CellText(int32_t index) override;

  // Reading forward: the statement stays prepared and only its current row
  // is buffered, when a field or a cell is asked for (a fresh buffer per row,
  // so fields taken earlier keep theirs); CurrentRow reads it in place.
  // Past its first kReadAheadAfter rows, when the database reads ahead, the
  // rest is stepped on a thread of its own (host/read_ahead.h) and read
  // from its batches, as the rows of a buffered query.
  bool OpenForward(const std::string& sql) override;
  bool ReadFailed() override { return readFailed_; }

  const DBViewCell* CurrentRow() override;

  // Opens sql with positional "?" values (the host's own queries).
  bool OpenWith(const std::string& sql, const std::vector<DBValue>& args);

  // Rows stepped on the query's own thread before reading ahead (a query of
  // a few rows starts no thread).
  static constexpr size_t kReadAheadAfter = 64;

 private:
  // Open and OpenWith without noting a failure on the connection; Noted
  // notes it (SqliteDB::LastErrorText).
  bool RunText();
  bool RunBound(const std::vector<DBValue>& args);
  bool Noted(bool ok);
  // No rows, no error; false (the test switch's failure) when the statement
  // is not to run.
  bool Start();
  // The rows there are now: the forward statement's current row counts
  // before it is buffered.
  size_t RowCount() const { return forwardRow_ ? 1 : rows_->Count(); }
  bool InRange(int32_t index) const {
    return index >= 0 && static_cast<size_t>(index) < rows_->Columns() && row_ < RowCount();
  }
  // The buffered rows, the forward statement's current row buffered first.
  const QueryRows& Rows();
  QueryCell Cell(int32_t index);

  // The next row of the forward statement, or its end.
  void StepForward();
  // The next row read ahead, or its end.
  void NextAhead();
  // The end of the rows; failed: with SQLite's text.
  void EndOfRows(bool failed, std::string text);
  // Stops reading ahead and finalizes the statement.
  void EndForward();

  Ref<SqliteDB> db_;
  sqlite3_stmt* forward_ = nullptr;
  size_t stepped_ = 0;                // rows of forward_ stepped here
  std::unique_ptr<ReadAhead> ahead_;  // stepping forward_ past them
  bool readFailed_ = false;
  std::string sql_;
  std::string error_;
  std::shared_ptr<const QueryRows> rows_;
  size_t row_ = 0;
  bool forwardRow_ = false;  // the forward statement is on a row
  bool buffered_ = false;    // that row is in rows_
  std::vector<DBViewCell> view_;  // CurrentRow's cells
  bool viewMade_ = false;     // of the current row
};

}  // namespace kq::host
