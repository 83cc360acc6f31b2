/*
 * Reads and writes named settings in table XTSZ; a read without a database, with a failed query or
 * with no row returns the caller's fallback.
 */
#include "host/sys_config.h"

namespace kq::host {

std::string SysConfig::Setting(const std::string& name, const std::string& fallback) {
  DBResult result;
  if (!db_ || !db_->Select("SELECT Z FROM XTSZ WHERE MC = ?", {name}, result) || result.rows.empty())
    return fallback;
  return result.rows[0][0].text;
}

bool SysConfig::SetSetting(const std::string& name, const std::string& value) {
  return db_ && db_->Exec("INSERT OR REPLACE INTO XTSZ (MC, Z) VALUES (?, ?)", {name, value});
}

}  // namespace kq::host
