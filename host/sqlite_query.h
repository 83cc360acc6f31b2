// A query over the SQLite connection; its rows are buffered when it opens.
#pragma once

#include <memory>
#include <string>

#include "host/sqlite_db.h"

namespace kq::host {

class SqliteQuery : public RefCounted<IDBQuery> {
 public:
  explicit SqliteQuery(Ref<SqliteDB> db);
  std::string LastErrorText() override { return error_; }
  int32_t RecordCount() override { return static_cast<int32_t>(result_->rows.size()); }
  int32_t FieldCount() override { return static_cast<int32_t>(result_->names.size()); }
  Ref<IDBFieldDefs> FieldDefs() override;
  Ref<IDBFields> Fields() override;
  void SetSQL(const std::string& sql) override { sql_ = sql; }
  [[nodiscard]] bool Open() override;
  [[nodiscard]] bool OpenSQL(const std::string& sql) override;
  bool IsEmpty() override { return result_->rows.empty(); }
  bool Eof() override { return row_ >= result_->rows.size(); }
  void Next() override;

 private:
  Ref<SqliteDB> db_;
  std::string sql_;
  std::string error_;
  std::shared_ptr<const DBResult> result_;
  size_t row_ = 0;
};

}  // namespace kq::host
