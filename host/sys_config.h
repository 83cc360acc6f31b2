// ISysConfig: the host's named settings (table XTSZ).
#pragma once

#include <string>

#include "host/sqlite_db.h"
#include "kq/host/environment.h"

namespace kq::host {

class SysConfig : public RefCounted<ISysConfig> {
 public:
  explicit SysConfig(Ref<SqliteDB> db) : db_(std::move(db)) {}

  std::string DeclareChannelId() override { return Setting("DeclareChannelId", ""); }
  std::string DeclareTransactionId() override { return Setting("DeclareTransactionId", ""); }
  std::string InvalidateChannelId() override { return Setting("InvalidateChannelId", ""); }
  std::string InvalidateTransactionId() override { return Setting("InvalidateTransactionId", ""); }
  // The stored value, or fallback when the setting is absent.
  std::string Setting(const std::string& name, const std::string& fallback) override;

  // Stores a setting (replacing its value); false when the database refuses.
  [[nodiscard]] bool SetSetting(const std::string& name, const std::string& value);

 private:
  Ref<SqliteDB> db_;
};

}  // namespace kq::host
