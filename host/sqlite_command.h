// A command over the SQLite connection, with named parameters (":NAME").
#pragma once

#include <map>
#include <string>

#include "host/sqlite_db.h"

namespace kq::host {

// The value is stored as given, without conversion to the type; Bindings uses the type only to
// mark blobs.
class SqliteParam : public RefCounted<IDBParam> {
 public:
  explicit SqliteParam(DBParamType type) : type_(type) {}
  void SetValue(const DBValue& value) override { value_ = value; }
  const DBValue& value() const { return value_; }
  DBParamType type() const { return type_; }

 private:
  DBParamType type_;
  DBValue value_;
};

class SqliteParams : public RefCounted<IDBParams> {
 public:
  SqliteParams() = default;
  Ref<IDBParam> ParamByName(const std::string& name, DBParamType type) override;
  std::vector<DBBinding> Bindings() const;
  void Clear() { params_.clear(); }

 private:
  // Clear drops only the map's references: a parameter still held elsewhere lives on, but its
  // value no longer reaches Bindings.
  std::map<std::string, Ref<SqliteParam>> params_;  // by ":NAME"
};

class SqliteCommand : public RefCounted<IDBCommand> {
 public:
  explicit SqliteCommand(Ref<SqliteDB> db) : db_(std::move(db)), params_(MakeRef<SqliteParams>()) {}
  Ref<IDBParams> Params() override { return params_; }
  std::string LastErrorText() override { return error_; }
  void SetSQL(const std::string& sql) override { sql_ = sql; }
  void Reset() override;
  [[nodiscard]] bool Execute() override;
  [[nodiscard]] bool ExecuteSQL(const std::string& sql) override;

 private:
  Ref<SqliteDB> db_;
  // Reset empties this object and does not replace it, so a reference from Params() stays the
  // command's own.
  Ref<SqliteParams> params_;
  std::string sql_;
  // Emptied at the start of each run, so it is empty again after a success.
  std::string error_;
};

}  // namespace kq::host
