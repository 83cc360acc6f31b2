// IKjywrInfo: the withholding agent, the one row of table KJYWRXX.
#pragma once

#include <string>

#include "host/sqlite_db.h"
#include "kq/host/agent.h"

namespace kq::host {

class Agent : public RefCounted<IKjywrInfo> {
 public:
  explicit Agent(Ref<SqliteDB> db) : db_(std::move(db)) {}

  int32_t KJYWRID() override;
  std::string RegistrationSeq() override { return Attribute("DJXH"); }
  std::string NSRSBH() override { return Attribute("NSRSBH"); }
  std::string SWDJZH() override { return Attribute("SWDJZH"); }
  std::string Name() override { return Attribute("KJYWRMC"); }

  // A column of the agent row by name; empty when there is no row or column.
  std::string Attribute(const std::string& column);
  // Makes month ("yyyymm") the agent's current tax month (column DQSSYF);
  // false with SQLite's text in *error.
  [[nodiscard]] bool SetCurrentMonth(const std::string& month, std::string* error);
  // Reads the row again at the next use.
  void Reload() { loaded_ = false; }

 private:
  // Reads the row until there is one (init may write it after start-up).
  const DBResult& Row();
  const DBCell* Cell(const std::string& column);

  Ref<SqliteDB> db_;
  bool loaded_ = false;
  DBResult row_;
};

}  // namespace kq::host
