// One value bound to a parameter of a prepared statement, by its type: null,
// integer, double, text (UTF-8) or, with blob, the text's bytes as a blob.
#pragma once

#include "kq/host/database.h"

struct sqlite3_stmt;

namespace kq::host {

// SQLite's result code of the bind (SQLITE_OK when bound).
int BindValue(sqlite3_stmt* stmt, int index, const DBValue& value, bool blob = false);

}  // namespace kq::host
