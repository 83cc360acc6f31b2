// Every table of the database as text, for the tests that make the k-th
// statement of an operation fail and compare the whole database with the
// state before. The notification log (one line per notification, with its
// time) is left out.
#pragma once

#include <functional>
#include <map>
#include <set>
#include <string>

#include "host/sqlite_db.h"

namespace kq::test {

using TableContents = std::map<std::string, std::multiset<std::string>>;

inline TableContents DumpTables(host::SqliteDB& db) {
  TableContents contents;
  host::DBResult tables;
  if (!db.Select("SELECT name FROM sqlite_master WHERE type = 'table' ORDER BY name", {}, tables)) return contents;
  for (const auto& table : tables.rows) {
    const std::string name = table[0].text;
    if (name == "SJBGTZ" || name == "sqlite_sequence") continue;
    host::DBResult r;
    if (!db.Select("SELECT * FROM " + name, {}, r)) continue;
    auto& rows = contents[name];
    for (const auto& row : r.rows) {
      std::string line;
      for (size_t c = 0; c < row.size(); ++c) line += "|" + r.names[c] + "=" + row[c].text;
      rows.insert(line);
    }
  }
  return contents;
}

// Runs operation with its k-th statement failing for k = 1, 2, ... until it
// runs through with the switch unused (at most limit statements). Each run
// starts from prepare(); check(k, result) looks at what the run left.
inline void WalkEveryStatement(host::SqliteDB& db, int limit, const std::function<void()>& prepare,
                               const std::function<int32_t()>& operation,
                               const std::function<void(int, int32_t, bool fired)>& check) {
  for (int k = 1; k <= limit; ++k) {
    prepare();
    db.FailStatementAt(k);
    const int32_t result = operation();
    const bool fired = !db.FailurePending();
    db.FailStatementAt(0);
    check(k, result, fired);
    if (!fired) return;
  }
  ADD_FAILURE() << "the operation ran more than " << limit << " statements";
}

}  // namespace kq::test
