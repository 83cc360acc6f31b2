#include "host/sqlite_query.h"

#include "host/sqlite_field.h"

namespace kq::host {

SqliteQuery::SqliteQuery(Ref<SqliteDB> db)
    : db_(std::move(db)), result_(std::make_shared<DBResult>()) {}

Ref<IDBFieldDefs> SqliteQuery::FieldDefs() { return MakeRef<SqliteFieldDefs>(result_); }

Ref<IDBFields> SqliteQuery::Fields() { return MakeRef<SqliteFields>(result_, row_); }

bool SqliteQuery::Open() {
  auto result = std::make_shared<DBResult>();
  bool ok = db_->Run(sql_, {}, result.get(), error_, true);
  result_ = ok ? std::move(result) : std::make_shared<DBResult>();
  row_ = 0;
  return ok;
}

bool SqliteQuery::OpenSQL(const std::string& sql) {
  SetSQL(sql);
  return Open();
}

void SqliteQuery::Next() {
  if (row_ < result_->rows.size()) ++row_;
}

}  // namespace kq::host
