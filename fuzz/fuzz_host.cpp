/*
 * Keeps one running host with an in-memory database, the sample taxpayers and the loaded module
 * for the whole process, so that inputs need not pay for a fresh start. The constructor saves the
 * prepared database as a file, attaches it under the name start, and records its text form. After
 * an input, a caller takes Contents and passes it to Restore, which rewrites only the tables that
 * differ from that record.
 */
#include "fuzz/fuzz_host.h"

#include <stdlib.h>

#include <algorithm>
#include <filesystem>
#include <vector>
#include <stdexcept>

#include "host/csv_import.h"
#include "host/host.h"
#include "host/module_loader.h"
#include "host/schema.h"
#include "kq/base/format_sql.h"

#ifndef KQ_SOURCE_DATA_DIR
// The fallback is relative, so it resolves against the folder the program is started in.
#define KQ_SOURCE_DATA_DIR "data"
#endif

namespace kq::fuzz {
namespace fs = std::filesystem;

struct FuzzHost::Module {
  explicit Module(const host::HostConfig& config) : host(config) {}
  host::RunningHost host;
  host::ModuleLoader loader;  // unloads before the host stops
  host::SqliteDB& Db() { return *host.services().db; }
};

host::RunningHost& FuzzHost::Host() { return module_->host; }

void FuzzHost::Exec(const std::string& sql) {
  if (!module_->Db().Exec(sql)) throw std::runtime_error("the fuzz host's database refused: " + sql);
}

FuzzHost& FuzzHost::Get() {
  static FuzzHost host;
  return host;
}

FuzzHost::FuzzHost() {
  std::string tmpl = (fs::temp_directory_path() / "kqfuzz-host-XXXXXX").string();
  // mkdtemp replaces the X characters in place, so it needs a writable buffer, and tmpl then holds
  // the real folder name.
  if (!mkdtemp(tmpl.data())) throw std::runtime_error("cannot make the fuzz host's folder");
  workDir_ = tmpl;
  host::HostConfig config;
  config.dbPath = ":memory:";
  config.workDir = workDir_ + "/work";
  module_ = new Module(config);
  std::string error;
  // The tables must exist before the import can store rows in them.
  if (!host::ApplySchema(module_->host, &error)) throw std::runtime_error("cannot make the tables: " + error);
  const host::ImportResult taxpayers =
      host::ImportCsvFile(host::ImportKind::Taxpayers, std::string(KQ_SOURCE_DATA_DIR) + "/sample/taxpayers.csv");
  if (!taxpayers.ok()) throw std::runtime_error("cannot import the sample taxpayers");
  if (!module_->loader.Load(module_->host, host::ModulePath("", KQ_MODULE_PATH), error))
    throw std::runtime_error("cannot load the module: " + error);
  // The starting contents, kept beside the live database for Restore.
  const std::string copy = workDir_ + "/start.db";
  // VACUUM INTO needs a target that does not already hold data, which the newly made folder
  // guarantees.
  Exec(FormatSQL("VACUUM INTO %q", {copy}));
  Exec(FormatSQL("ATTACH DATABASE %q AS start", {copy}));
  // Taken last, so the record includes whatever loading the module wrote.
  start_ = Contents();
}

FuzzHost::~FuzzHost() {
  // The host goes first because its database still has start.db attached from the folder removed
  // next. The error_code overload keeps a failed removal from throwing out of the destructor.
  delete module_;
  std::error_code ec;
  fs::remove_all(workDir_, ec);
}

std::map<std::string, std::string> FuzzHost::Contents() {
  host::DBResult tables;
  if (!module_->Db().Select("SELECT name FROM main.sqlite_master WHERE type = 'table' ORDER BY name", {}, tables))
    throw std::runtime_error("cannot list the tables");
  std::map<std::string, std::string> out;
  for (const auto& row : tables.rows) {
    const std::string& table = row[0].text;
    // The name is put into the SELECT as a bare word, so anything beyond letters, digits and
    // underscores is refused.
    if (table.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789_") != std::string::npos)
      throw std::runtime_error("a table name that is no plain word: " + table);
    host::DBResult rows;
    if (!module_->Db().Select(FormatSQL("SELECT * FROM main.%s", {table}), {}, rows))
      throw std::runtime_error("cannot read " + table);
    std::vector<std::string> lines;
    for (const auto& r : rows.rows) {
      std::string line;
      // The mark after each cell keeps "ab","c" apart from "a","bc", and "<null>" keeps a null
      // apart from an empty text.
      for (const auto& cell : r) line += (cell.type == host::DBCell::Type::Null ? "<null>" : cell.text) + "\x1F";
      lines.push_back(std::move(line));
    }
    std::sort(lines.begin(), lines.end());  // the same rows in any order are the same contents
    // The lookup creates the key even for a table without rows, so Restore also sees a table that
    // an input emptied.
    std::string& text = out[table];
    for (const std::string& line : lines) text += line + "\n";
  }
  return out;
}

// Expects now to be the current contents, since a table whose text there equals the start is
// skipped unread. Deleting before inserting keeps surviving rows from being doubled.
void FuzzHost::Restore(const std::map<std::string, std::string>& now) {
  for (const auto& [table, rows] : now) {
    auto it = start_.find(table);
    if (it != start_.end() && it->second == rows) continue;
    Exec(FormatSQL("DELETE FROM main.%s", {table}));
    Exec(FormatSQL("INSERT INTO main.%s SELECT * FROM start.%s", {table, table}));
  }
}

}  // namespace kq::fuzz
