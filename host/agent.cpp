#include "host/agent.h"

#include "host/sqlite_field.h"

namespace kq::host {

const DBResult& Agent::Row() {
  if (!loaded_ && db_) {
    DBResult result;
    if (db_->Select("SELECT * FROM KJYWRXX ORDER BY KJYWRID LIMIT 1", {}, result) && !result.rows.empty()) {
      row_ = std::move(result);
      loaded_ = true;
    }
  }
  return row_;
}

std::string Agent::Attribute(const std::string& column) {
  const DBResult& row = Row();
  int32_t index = ColumnIndex(row, column);
  if (index < 0 || row.rows.empty()) return "";
  return row.rows[0][static_cast<size_t>(index)].text;
}

int32_t Agent::KJYWRID() {
  const DBResult& row = Row();
  int32_t index = ColumnIndex(row, "KJYWRID");
  if (index < 0 || row.rows.empty()) return 0;
  return static_cast<int32_t>(row.rows[0][static_cast<size_t>(index)].integer);
}

}  // namespace kq::host
