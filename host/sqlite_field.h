// The row views of a buffered query result: a field, the fields of the
// current row, the field definitions. Cells keep SQLite's own type: numbers
// are handed on as numbers, and their text is made only when asked for.
#pragma once

#include <memory>

#include "host/query_rows.h"

namespace kq::host {

// The conversions of one cell, by its type.
// Currency: exact: the value of the cell's decimal text (REAL 1234.5 gives raw
// 12345000); a text that is no number reads as its numeric prefix, or 0.
// Raises kq::RangeError beyond the range of an amount.
Currency CellCurrency(const QueryCell& cell);
// The Currency of a REAL cell of the value r.
Currency RealCurrency(double r);
// Integer: SQLite's integer of the cell (a REAL truncated, a text's leading
// digits); raises kq::RangeError beyond 32 bits.
int32_t CellInteger(const QueryCell& cell);
// Text: SQLite's text form of the value (REAL 1234.5 reads "1234.5").
std::string CellText(const QueryCell& cell);

class SqliteField : public RefCounted<IDBField> {
 public:
  explicit SqliteField(QueryCell cell) : cell_(std::move(cell)) {}
  Currency AsCurrency() override { return CellCurrency(cell_); }
  int32_t AsInteger() override { return CellInteger(cell_); }
  std::string AsString() override { return CellText(cell_); }
  bool IsNull() override { return cell_.type == CellType::Null; }

 private:
  QueryCell cell_;
};

// The fields of one row (or, past the last row, fields that are all null).
class SqliteFields : public RefCounted<IDBFields> {
 public:
  SqliteFields(std::shared_ptr<const QueryRows> rows, size_t row) : rows_(std::move(rows)), row_(row) {}
  Ref<IDBField> FieldByIndex(int32_t index) override;
  Ref<IDBField> FieldByName(const std::string& name) override;

 private:
  std::shared_ptr<const QueryRows> rows_;
  size_t row_;
};

class SqliteFieldDefs : public RefCounted<IDBFieldDefs> {
 public:
  explicit SqliteFieldDefs(std::shared_ptr<const QueryRows> rows) : rows_(std::move(rows)) {}
  int32_t Count() override { return static_cast<int32_t>(rows_->names.size()); }
  Ref<IDBFieldDef> Item(int32_t index) override;

 private:
  std::shared_ptr<const QueryRows> rows_;
};

// The index of a column by name, without regard to letter case; -1 when absent.
int32_t ColumnIndex(const std::vector<std::string>& names, const std::string& name);
inline int32_t ColumnIndex(const DBResult& result, const std::string& name) {
  return ColumnIndex(result.names, name);
}

}  // namespace kq::host
