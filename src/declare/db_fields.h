// The values of a query's current row by column name: a missing or null
// column reads as 0 or empty.
#pragma once

#include <string>

#include "kq/host/database.h"

namespace kq {

inline Currency AmountOf(IDBFields* fields, const char* name) {
  Ref<IDBField> field = fields->FieldByName(name);
  return !field || field->IsNull() ? Currency{} : field->AsCurrency();
}

inline int32_t IntegerOf(IDBFields* fields, const char* name) {
  Ref<IDBField> field = fields->FieldByName(name);
  return !field || field->IsNull() ? 0 : field->AsInteger();
}

inline std::string TextOf(IDBFields* fields, const char* name) {
  Ref<IDBField> field = fields->FieldByName(name);
  return field ? field->AsString() : std::string();
}

}  // namespace kq
