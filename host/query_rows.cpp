#include "host/query_rows.h"

#include <sqlite3.h>

namespace kq::host {

QueryRows::QueryRows(sqlite3_stmt* stmt) {
  const int columns = sqlite3_column_count(stmt);
  for (int c = 0; c < columns; ++c) names.emplace_back(sqlite3_column_name(stmt, c));
}

// The bytes are asked for before their count, as SQLite wants it.
inline void QueryRows::AppendBytes(Slot& s, const void* bytes, sqlite3_value* value) {
  s.size = static_cast<uint32_t>(sqlite3_value_bytes(value));
  s.offset = texts_.size();
  if (s.size) texts_.append(static_cast<const char*>(bytes), s.size);
}

// Each cell is read once, as its value: the column functions would each take
// the connection's lock again (the host uses its connection on one thread).
// The row's slots are made at once and filled in place.
void QueryRows::Append(sqlite3_stmt* stmt) {
  const size_t columns = names.size();
  const size_t first = slots_.size();
  slots_.resize(first + columns);
  Slot* out = slots_.data() + first;
  for (size_t c = 0; c < columns; ++c) {
    sqlite3_value* value = sqlite3_column_value(stmt, static_cast<int>(c));
    Slot& s = out[c];
    switch (sqlite3_value_type(value)) {
      case SQLITE_INTEGER:
        s.type = CellType::Integer;
        s.integer = sqlite3_value_int64(value);
        break;
      case SQLITE_FLOAT:
        s.type = CellType::Real;
        s.real = sqlite3_value_double(value);
        break;
      case SQLITE_TEXT:
        s.type = CellType::Text;
        AppendBytes(s, sqlite3_value_text(value), value);
        break;
      case SQLITE_BLOB:
        s.type = CellType::Blob;
        AppendBytes(s, sqlite3_value_blob(value), value);
        break;
      default:
        break;  // a null: the slot as made
    }
  }
  ++rows_;
}

QueryCell QueryRows::CellAt(size_t row, size_t col) const {
  const Slot& s = slots_[row * names.size() + col];
  QueryCell cell;
  cell.type = s.type;
  switch (s.type) {
    case CellType::Integer: cell.integer = s.integer; break;
    case CellType::Real: cell.real = s.real; break;
    case CellType::Text:
    case CellType::Blob: cell.text.assign(texts_, s.offset, s.size); break;
    case CellType::Null: break;
  }
  return cell;
}

}  // namespace kq::host
