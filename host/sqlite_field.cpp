#include "host/sqlite_field.h"

#include <cmath>
#include <limits>
#include <strings.h>

#include "kq/base/decimal_text.h"
#include "kq/errors.h"

namespace kq::host {
namespace {

class SqliteFieldDef : public RefCounted<IDBFieldDef> {
 public:
  explicit SqliteFieldDef(std::string name) : name_(std::move(name)) {}
  std::string Name() override { return name_; }

 private:
  std::string name_;
};

}  // namespace

Currency SqliteField::AsCurrency() {
  switch (cell_.type) {
    case DBCell::Type::Null:
      return Currency{};
    case DBCell::Type::Integer:
      if (cell_.integer > std::numeric_limits<int64_t>::max() / 10000 ||
          cell_.integer < std::numeric_limits<int64_t>::min() / 10000)
        throw RangeError("'" + cell_.text + "' is out of the range of an amount");
      return Currency::FromRaw(cell_.integer * 10000);
    default: {
      int64_t raw = 0;
      switch (ParseScaledDecimal(cell_.text, 4, raw)) {
        case DecimalStatus::Ok:
          return Currency::FromRaw(raw);
        case DecimalStatus::OutOfRange:
          break;
        case DecimalStatus::NotNumber:
          // The value SQLite reads from such a text: its numeric prefix, or 0.
          if (std::fabs(cell_.real) < 9e14) return Currency::FromDouble(cell_.real);
          break;
      }
      throw RangeError("'" + cell_.text + "' is out of the range of an amount");
    }
  }
}

int32_t SqliteField::AsInteger() {
  if (cell_.integer > std::numeric_limits<int32_t>::max() || cell_.integer < std::numeric_limits<int32_t>::min())
    throw RangeError("'" + cell_.text + "' is out of the range of an integer");
  return static_cast<int32_t>(cell_.integer);
}

Ref<IDBField> SqliteFields::FieldByIndex(int32_t index) {
  if (index < 0 || static_cast<size_t>(index) >= result_->names.size()) return {};
  if (row_ >= result_->rows.size()) return MakeRef<SqliteField>(DBCell{});
  return MakeRef<SqliteField>(result_->rows[row_][static_cast<size_t>(index)]);
}

Ref<IDBField> SqliteFields::FieldByName(const std::string& name) {
  return FieldByIndex(ColumnIndex(*result_, name));
}

Ref<IDBFieldDef> SqliteFieldDefs::Item(int32_t index) {
  if (index < 0 || index >= Count()) return {};
  return MakeRef<SqliteFieldDef>(result_->names[static_cast<size_t>(index)]);
}

int32_t ColumnIndex(const DBResult& result, const std::string& name) {
  for (size_t i = 0; i < result.names.size(); ++i)
    if (strcasecmp(result.names[i].c_str(), name.c_str()) == 0) return static_cast<int32_t>(i);
  return -1;
}

}  // namespace kq::host
