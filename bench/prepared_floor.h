// The strong floor of a step: the same statements as a file of SQL texts
// (the module's, values as literals), run by a C program the way a
// hand-written one would: each statement's shape prepared once, its values
// bound, every row of a read stepped and every cell taken. The texts are
// split and shaped before the clock starts; what is timed is the database's
// work alone.
#pragma once

#include <sqlite3.h>

#include <chrono>
#include <fstream>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <unordered_map>
#include <vector>

#include "host/sqlite_bind.h"
#include "host/statement_shape.h"

namespace kq::bench {

// The statements of a file of SQL (each ending with ";" at a line's end).
inline std::vector<std::string> StatementsOfFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + path);
  std::vector<std::string> out;
  std::string statement, line;
  while (std::getline(in, line)) {
    statement += line + "\n";
    if (sqlite3_complete(statement.c_str())) {
      out.push_back(statement);
      statement.clear();
    }
  }
  return out;
}

// Runs the file's statements on the database; the seconds they took.
inline double RunPrepared(const std::string& dbPath, const std::string& sqlPath) {
  struct Shaped {
    std::string text;  // run as written when there is no shape
    std::optional<host::StatementShape> shape;
  };
  std::vector<Shaped> work;
  for (std::string& text : StatementsOfFile(sqlPath)) {
    std::optional<host::StatementShape> shape = host::ShapeOf(text);
    work.push_back({std::move(text), std::move(shape)});
  }
  sqlite3* db = nullptr;
  // Opened as the host opens its connection (one thread, no lock of its own).
  if (sqlite3_open_v2(dbPath.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr) != SQLITE_OK)
    throw std::runtime_error("cannot open " + dbPath);
  std::unordered_map<std::string, sqlite3_stmt*> prepared;
  auto fail = [&](const std::string& what) {
    const std::string text = what + ": " + sqlite3_errmsg(db);
    for (auto& [shape, stmt] : prepared) sqlite3_finalize(stmt);
    sqlite3_close(db);
    throw std::runtime_error(text);
  };
  const auto start = std::chrono::steady_clock::now();
  size_t cells = 0;
  for (const Shaped& w : work) {
    if (!w.shape) {
      if (sqlite3_exec(db, w.text.c_str(), nullptr, nullptr, nullptr) != SQLITE_OK) fail(w.text);
      continue;
    }
    sqlite3_stmt*& stmt = prepared[w.shape->text];
    if (!stmt && sqlite3_prepare_v3(db, w.shape->text.c_str(), -1, SQLITE_PREPARE_PERSISTENT, &stmt, nullptr) !=
                     SQLITE_OK)
      fail(w.shape->text);
    for (size_t i = 0; i < w.shape->values.size(); ++i)
      if (host::BindValue(stmt, static_cast<int>(i + 1), w.shape->values[i].value, w.shape->values[i].blob) !=
          SQLITE_OK)
        fail(w.shape->text);
    int rc;
    while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
      const int columns = sqlite3_column_count(stmt);
      for (int c = 0; c < columns; ++c) {
        sqlite3_value* v = sqlite3_column_value(stmt, c);
        if (sqlite3_value_type(v) == SQLITE_TEXT) cells += static_cast<size_t>(sqlite3_value_bytes(v));
        else cells += static_cast<size_t>(sqlite3_value_type(v));
      }
    }
    if (rc != SQLITE_DONE) fail(w.shape->text);
    sqlite3_reset(stmt);
  }
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  for (auto& [shape, stmt] : prepared) sqlite3_finalize(stmt);
  sqlite3_close(db);
  if (cells == 0 && work.empty()) throw std::runtime_error("no statements in " + sqlPath);
  return seconds;
}

}  // namespace kq::bench
