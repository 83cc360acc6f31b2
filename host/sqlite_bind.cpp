/*
 * Chooses the SQLite bind call by the type the value holds, with null for anything but an integer,
 * double or string.
 */
#include "host/sqlite_bind.h"

#include <sqlite3.h>

namespace kq::host {

int BindValue(sqlite3_stmt* stmt, int index, const DBValue& value, bool blob) {
  if (auto* n = std::get_if<int64_t>(&value)) return sqlite3_bind_int64(stmt, index, *n);
  if (auto* d = std::get_if<double>(&value)) return sqlite3_bind_double(stmt, index, *d);
  // SQLite copies the bytes during the call, so the value need not outlive it.
  if (auto* s = std::get_if<std::string>(&value))
    return blob ? sqlite3_bind_blob64(stmt, index, s->data(), s->size(), SQLITE_TRANSIENT)
                : sqlite3_bind_text64(stmt, index, s->data(), s->size(), SQLITE_TRANSIENT, SQLITE_UTF8);
  return sqlite3_bind_null(stmt, index);
}

}  // namespace kq::host
