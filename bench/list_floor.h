// The strong floor of settle list --json: a C++ program doing the list's
// reads with prepared statements and writing the same JSON by hand.
//
// The reads are the connection's own for a list (agent, taxpayers, the prior
// wage and bonus returns, the stored rows, the declaration register, the
// summaries), taken as texts from a trace of the module's list; each text's
// shape is prepared once and its values bound. Every row of every read is
// stepped and every cell taken. The summaries are kept with their taxpayer's
// name, ordered as the list orders them (by category, the annual one last,
// then by name) and written as the list's array: the members in the order of
// their names, two spaces a level, texts made valid UTF-8 and escaped.
#pragma once

#include <sqlite3.h>

#include <algorithm>
#include <cstdio>
#include <stdexcept>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "bench/prepared_floor.h"
#include "host/text_encoding.h"
#include "kq/base/text.h"

namespace kq::bench {

namespace list_floor {

// A JSON string as the list's dump writes it.
inline void AppendString(std::string& out, std::string_view text) {
  out += '"';
  for (std::string_view rest = text; !rest.empty();) {
    const size_t valid = host::ValidUtf8Length(rest);
    for (const char c : rest.substr(0, valid)) {
      const auto u = static_cast<unsigned char>(c);
      switch (c) {
        case '"': out += "\\\""; break;
        case '\\': out += "\\\\"; break;
        case '\b': out += "\\b"; break;
        case '\f': out += "\\f"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '\t': out += "\\t"; break;
        default:
          if (u < 0x20) {
            char buf[8];
            std::snprintf(buf, sizeof buf, "\\u%04x", u);
            out += buf;
          } else {
            out += c;
          }
      }
    }
    if (valid == rest.size()) break;
    out += "\xEF\xBF\xBD";
    rest.remove_prefix(valid + 1);
  }
  out += '"';
}

// A cell of a summary row: an integer, or a text (NULL: empty).
struct Cell {
  bool integer = false;
  int64_t number = 0;
  std::string text;
};

// What a member of a summary's object is made of.
enum class Source { Column, Year, Name, Declared };
struct Member {
  std::string name;
  Source source;
  int column = -1;
};

struct Summary {
  std::vector<Cell> cells;
  std::string name;  // the taxpayer's
  bool declared = false;
};

}  // namespace list_floor

// Runs the list's reads (the statements of sqlPath) on the database and
// writes the array to out; annual is the annual report category. The
// seconds it took from opening the database to the last byte written.
inline double RunListFloor(const std::string& dbPath, const std::string& sqlPath, const std::string& annual,
                           FILE* out) {
  using namespace list_floor;
  struct Read {
    std::string text;
    std::optional<host::StatementShape> shape;
  };
  std::vector<Read> reads;
  for (std::string& text : StatementsOfFile(sqlPath)) {
    std::optional<host::StatementShape> shape = host::ShapeOf(text);
    reads.push_back({std::move(text), std::move(shape)});
  }
  const auto start = std::chrono::steady_clock::now();
  sqlite3* db = nullptr;
  // The host's connection: used on one thread, without its own lock.
  if (sqlite3_open_v2(dbPath.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr) != SQLITE_OK)
    throw std::runtime_error("cannot open " + dbPath);
  std::vector<sqlite3_stmt*> prepared;
  auto fail = [&](const std::string& what) {
    const std::string text = what + ": " + sqlite3_errmsg(db);
    for (sqlite3_stmt* stmt : prepared) sqlite3_finalize(stmt);
    sqlite3_close(db);
    throw std::runtime_error(text);
  };

  std::unordered_map<std::string, std::string> names;  // NSRID -> XM
  std::unordered_set<std::string> declared;            // SDYF + "\t" + BBLB
  std::vector<Summary> summaries;
  std::vector<Member> members;
  int bblbColumn = -1;
  size_t cells = 0;
  for (const Read& read : reads) {
    if (!read.shape) {
      if (sqlite3_exec(db, read.text.c_str(), nullptr, nullptr, nullptr) != SQLITE_OK) fail(read.text);
      continue;
    }
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v3(db, read.shape->text.c_str(), -1, SQLITE_PREPARE_PERSISTENT, &stmt, nullptr) != SQLITE_OK)
      fail(read.shape->text);
    prepared.push_back(stmt);
    for (size_t i = 0; i < read.shape->values.size(); ++i)
      if (host::BindValue(stmt, static_cast<int>(i + 1), read.shape->values[i].value,
                          read.shape->values[i].blob) != SQLITE_OK)
        fail(read.shape->text);
    const int columns = sqlite3_column_count(stmt);
    const auto column = [&](const char* name) {
      for (int c = 0; c < columns; ++c)
        if (std::string_view(sqlite3_column_name(stmt, c)) == name) return c;
      return -1;
    };
    const std::string_view text = read.shape->text;
    const bool isTaxpayers = text.find("FROM NSRJCXXZB") != std::string_view::npos;
    const bool isRegister = text.find("FROM JWRYNDSBSBB") != std::string_view::npos;
    const bool isSummaries = text.find("FROM JWRYNDSBHZB") != std::string_view::npos;
    const int nsrid = column("NSRID"), xm = column("XM"), sdyf = column("SDYF"), sbbz = column("SBBZ");
    const int qsrq = column("QSRQ");
    if (isSummaries) {
      bblbColumn = column("BBLB");
      members.clear();
      for (int c = 0; c < columns; ++c)
        if (c != nsrid) members.push_back({sqlite3_column_name(stmt, c), Source::Column, c});
      members.push_back({"SBND", Source::Year, qsrq});
      members.push_back({"NSRID", Source::Column, nsrid});
      members.push_back({"XM", Source::Name});
      members.push_back({"IsDeclared", Source::Declared});
      std::sort(members.begin(), members.end(), [](const Member& a, const Member& b) { return a.name < b.name; });
    }
    const auto textOf = [&](int c) {
      const auto* t = reinterpret_cast<const char*>(sqlite3_column_text(stmt, c));
      return t ? std::string(t, static_cast<size_t>(sqlite3_column_bytes(stmt, c))) : std::string();
    };
    int rc;
    while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
      if (isSummaries) {
        Summary s;
        s.cells.resize(static_cast<size_t>(columns));
        for (int c = 0; c < columns; ++c) {
          Cell& cell = s.cells[static_cast<size_t>(c)];
          if (sqlite3_column_type(stmt, c) == SQLITE_INTEGER) {
            cell.integer = true;
            cell.number = sqlite3_column_int64(stmt, c);
          } else {
            cell.text = textOf(c);
          }
        }
        const std::string& id = s.cells[static_cast<size_t>(nsrid)].text;
        if (const auto it = names.find(id); it != names.end()) s.name = it->second;
        const std::string key = s.cells[static_cast<size_t>(sdyf)].text + "\t" +
                                s.cells[static_cast<size_t>(bblbColumn)].text;
        s.declared = declared.count(key) > 0;
        summaries.push_back(std::move(s));
        continue;
      }
      for (int c = 0; c < columns; ++c) {
        sqlite3_value* v = sqlite3_column_value(stmt, c);
        if (sqlite3_value_type(v) == SQLITE_TEXT) cells += static_cast<size_t>(sqlite3_value_bytes(v));
        else cells += static_cast<size_t>(sqlite3_value_type(v));
      }
      if (isTaxpayers) names.emplace(textOf(nsrid), textOf(xm));
      if (isRegister && sqlite3_column_int(stmt, sbbz) == 2)
        declared.insert(textOf(sdyf) + "\t" + textOf(column("BBLB")));
    }
    if (rc != SQLITE_DONE) fail(read.shape->text);
    sqlite3_reset(stmt);
  }
  for (sqlite3_stmt* stmt : prepared) sqlite3_finalize(stmt);
  sqlite3_close(db);
  if (bblbColumn < 0) throw std::runtime_error("no read of the summaries in " + sqlPath);

  std::stable_sort(summaries.begin(), summaries.end(), [&](const Summary& a, const Summary& b) {
    const std::string& x = a.cells[static_cast<size_t>(bblbColumn)].text;
    const std::string& y = b.cells[static_cast<size_t>(bblbColumn)].text;
    if (x == y) return CompareText(a.name, b.name) < 0;
    if (x == annual) return false;
    if (y == annual) return true;
    return CompareText(x, y) < 0;
  });

  std::string buffer;
  buffer.reserve(1 << 20);
  const auto flush = [&] {
    if (std::fwrite(buffer.data(), 1, buffer.size(), out) != buffer.size()) throw std::runtime_error("write failed");
    buffer.clear();
  };
  buffer += summaries.empty() ? "[]" : "[";
  bool first = true;
  for (const Summary& s : summaries) {
    buffer += first ? "\n  {" : ",\n  {";
    first = false;
    const char* separator = "\n    ";
    for (const Member& m : members) {
      buffer += separator;
      separator = ",\n    ";
      AppendString(buffer, m.name);
      buffer += ": ";
      switch (m.source) {
        case Source::Column: {
          const Cell& cell = s.cells[static_cast<size_t>(m.column)];
          if (cell.integer) buffer += std::to_string(cell.number);
          else AppendString(buffer, cell.text);
          break;
        }
        case Source::Year:
          AppendString(buffer, std::string_view(s.cells[static_cast<size_t>(m.column)].text).substr(0, 4));
          break;
        case Source::Name: AppendString(buffer, s.name); break;
        case Source::Declared: buffer += s.declared ? "true" : "false"; break;
      }
    }
    buffer += "\n  }";
    if (buffer.size() > (1 << 20) - 4096) flush();
  }
  buffer += summaries.empty() ? "\n" : "\n]\n";
  flush();
  if (std::fflush(out) != 0) throw std::runtime_error("write failed");
  (void)cells;
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

}  // namespace kq::bench
