/*
 * Reads the agent's row at first use and answers columns from that copy until Reload or
 * SetCurrentMonth has it read again.
 */
#include "host/agent.h"

#include "host/sqlite_field.h"

namespace kq::host {

const DBResult& Agent::Row() {
  if (!loaded_ && db_) {
    DBResult result;
    // An empty table does not set loaded_, so the next call asks again.
    if (db_->Select("SELECT * FROM KJYWRXX ORDER BY KJYWRID LIMIT 1", {}, result) && !result.rows.empty()) {
      row_ = std::move(result);
      loaded_ = true;
    }
  }
  return row_;
}

const DBCell* Agent::Cell(const std::string& column) {
  const DBResult& row = Row();
  int32_t index = ColumnIndex(row, column);
  // The pointer leads into row_, so it must not be kept across a later read.
  return index < 0 || row.rows.empty() ? nullptr : &row.rows[0][static_cast<size_t>(index)];
}

std::string Agent::Attribute(const std::string& column) {
  const DBCell* cell = Cell(column);
  return cell ? cell->text : "";
}

int32_t Agent::Integer(const std::string& column) {
  const DBCell* cell = Cell(column);
  return cell ? static_cast<int32_t>(cell->integer) : 0;
}

bool Agent::SetCurrentMonth(const std::string& month, std::string* error) {
  if (!db_) return false;
  // Dropped before the update, so the next Attribute call sees the new month.
  loaded_ = false;
  return db_->Exec("UPDATE KJYWRXX SET DQSSYF = ?", {month}, error);
}

}  // namespace kq::host
