// A query over the SQLite connection; its rows are buffered when it opens
// (compactly: numbers as numbers), so that a failure shows at Open and the
// rows stay as they were read.
#pragma once

#include <memory>
#include <string>

#include "host/query_rows.h"
#include "host/sqlite_db.h"

namespace kq::host {

class SqliteQuery : public RefCounted<IDBQuery>, public IDBRowCells, public IDBForwardQuery {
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
  bool IsEmpty() override { return rows_->Count() == 0; }
  bool Eof() override { return row_ >= rows_->Count(); }
  void Next() override;

  int32_t CellKind(int32_t index) override;
  Currency CellCurrency(int32_t index) override;
  int32_t CellInteger(int32_t index) override;
  std::string CellText(int32_t index) override;

  // Reading forward: the statement stays prepared and only its current row
  // is buffered (a fresh one per row, so fields taken earlier keep theirs).
  bool OpenForward(const std::string& sql) override;
  bool ReadFailed() override { return readFailed_; }

  // Opens sql with positional "?" values (the host's own queries).
  bool OpenWith(const std::string& sql, const std::vector<DBValue>& args);

 private:
  // Open and OpenWith without noting a failure on the connection; Noted
  // notes it (SqliteDB::LastErrorText).
  bool RunText();
  bool RunBound(const std::vector<DBValue>& args);
  bool Noted(bool ok);
  // No rows, no error; false (the test switch's failure) when the statement
  // is not to run.
  bool Start();
  bool InRange(int32_t index) const {
    return index >= 0 && static_cast<size_t>(index) < rows_->Columns() && row_ < rows_->Count();
  }
  QueryCell Cell(int32_t index) const;

  // The next row of the forward statement, or its end.
  void StepForward();
  void EndForward();

  Ref<SqliteDB> db_;
  sqlite3_stmt* forward_ = nullptr;
  bool readFailed_ = false;
  std::string sql_;
  std::string error_;
  std::shared_ptr<const QueryRows> rows_;
  size_t row_ = 0;
};

}  // namespace kq::host
