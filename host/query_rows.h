// The rows of a query, buffered when it opens: per cell its SQLite type and
// its number (16 bytes), texts back to back in one block. A number is kept
// as the number SQLite holds, never as a text.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "host/sqlite_db.h"

struct sqlite3_stmt;
struct sqlite3_value;

namespace kq::host {

enum class CellType : uint8_t { Null, Integer, Real, Text, Blob };

// One cell taken out of the rows; text only for a text or blob cell.
struct QueryCell {
  CellType type = CellType::Null;
  int64_t integer = 0;
  double real = 0;
  std::string text;
};

class QueryRows {
 public:
  QueryRows() = default;
  // No rows yet; the names of the statement's columns.
  explicit QueryRows(sqlite3_stmt* stmt);

  // Appends the statement's current row.
  void Append(sqlite3_stmt* stmt);
  // Drops the rows (the columns stay), keeping the storage for the next.
  void ClearRows() {
    slots_.clear();
    texts_.clear();
    rows_ = 0;
  }

  size_t Count() const { return rows_; }
  size_t Columns() const { return names.size(); }
  // Row and column must be in range.
  CellType TypeAt(size_t row, size_t col) const { return slots_[row * names.size() + col].type; }
  QueryCell CellAt(size_t row, size_t col) const;
  // The cell where it is held: its type, its number, or its bytes in the
  // rows' text block (valid while the rows are unchanged).
  struct RawCell {
    CellType type;
    int64_t integer;
    double real;
    const char* bytes;
    size_t size;
  };
  RawCell RawAt(size_t row, size_t col) const {
    const Slot& s = slots_[row * names.size() + col];
    const bool text = s.type == CellType::Text || s.type == CellType::Blob;
    return {s.type, s.type == CellType::Integer ? s.integer : 0, s.type == CellType::Real ? s.real : 0,
            text ? texts_.data() + s.offset : nullptr, text ? s.size : 0};
  }
  // Whether the cell is a REAL, and its value then (no cell copied out).
  bool RealAt(size_t row, size_t col, double& value) const {
    const Slot& s = slots_[row * names.size() + col];
    if (s.type != CellType::Real) return false;
    value = s.real;
    return true;
  }

  std::vector<std::string> names;

 private:
  struct Slot {
    CellType type = CellType::Null;
    uint32_t size = 0;  // of a text or blob
    union {
      int64_t integer;
      double real;
      uint64_t offset;  // of a text or blob in texts_
    };
  };
  void AppendBytes(Slot& s, const void* bytes, sqlite3_value* value);

  std::vector<Slot> slots_;
  std::string texts_;
  size_t rows_ = 0;
};

}  // namespace kq::host
