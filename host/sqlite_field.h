// The row views of a buffered SQLite result: a field, the fields of the
// current row, the field definitions.
#pragma once

#include <memory>

#include "host/sqlite_db.h"

namespace kq::host {

class SqliteField : public RefCounted<IDBField> {
 public:
  explicit SqliteField(DBCell cell) : cell_(std::move(cell)) {}
  // Exact: the decimal text of the value (REAL 1234.5 gives raw 12345000);
  // a text that is no number reads as 0. Raises kq::RangeError beyond the
  // range of an amount.
  Currency AsCurrency() override;
  int32_t AsInteger() override;
  std::string AsString() override { return cell_.text; }
  bool IsNull() override { return cell_.type == DBCell::Type::Null; }

 private:
  DBCell cell_;
};

// The fields of one row (or, past the last row, fields that are all null).
class SqliteFields : public RefCounted<IDBFields> {
 public:
  SqliteFields(std::shared_ptr<const DBResult> result, size_t row)
      : result_(std::move(result)), row_(row) {}
  Ref<IDBField> FieldByIndex(int32_t index) override;
  Ref<IDBField> FieldByName(const std::string& name) override;

 private:
  std::shared_ptr<const DBResult> result_;
  size_t row_;
};

class SqliteFieldDefs : public RefCounted<IDBFieldDefs> {
 public:
  explicit SqliteFieldDefs(std::shared_ptr<const DBResult> result) : result_(std::move(result)) {}
  int32_t Count() override { return static_cast<int32_t>(result_->names.size()); }
  Ref<IDBFieldDef> Item(int32_t index) override;

 private:
  std::shared_ptr<const DBResult> result_;
};

// The index of a column by name, without regard to letter case; -1 when absent.
int32_t ColumnIndex(const DBResult& result, const std::string& name);

}  // namespace kq::host
