/*
 * Gathers named parameters and runs the command's text with them on its connection; text and
 * parameters stay after a run, until Reset.
 */
#include "host/sqlite_command.h"

namespace kq::host {

Ref<IDBParam> SqliteParams::ParamByName(const std::string& name, DBParamType type) {
  std::string key = !name.empty() && name[0] == ':' ? name : ":" + name;
  Ref<SqliteParam>& param = params_[key];
  // The first request fixes the type; later ones for that name get the same parameter, whatever
  // type they pass.
  if (!param) param = MakeRef<SqliteParam>(type);
  return param;
}

std::vector<DBBinding> SqliteParams::Bindings() const {
  std::vector<DBBinding> out;
  for (const auto& [name, param] : params_)
    out.push_back({name, param->value(), param->type() == DBParamType::Blob});
  return out;
}

void SqliteCommand::Reset() {
  sql_.clear();
  params_->Clear();
  error_.clear();
}

bool SqliteCommand::Execute() { return db_->Run(sql_, params_->Bindings(), nullptr, error_, true); }

bool SqliteCommand::ExecuteSQL(const std::string& sql) {
  sql_ = sql;
  return Execute();
}

}  // namespace kq::host
