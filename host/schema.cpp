/*
 * Runs two SQL scripts from the host's data folder against its open database and lists the names
 * SQLite's catalogue holds. Both scripts are read before the transaction begins, so an unreadable
 * one leaves the database untouched. Each failure returns false, with its reason in error when the
 * caller passed one.
 */
#include "host/schema.h"

#include "host/host.h"
#include "kq/base/file_system.h"

namespace kq::host {
namespace {

bool ReadFile(const std::string& path, std::string& text, std::string* error) {
  const Status read = Files().ReadFile(path, &text);
  if (!read.ok() && error) *error = read.text();
  return read.ok();
}

std::vector<std::string> MasterNames(const RunningHost& host, const char* type) {
  std::vector<std::string> names;
  SqliteDB* db = host.services().db.get();
  DBResult result;
  // A closed database and a failed query both give an empty list, just as a catalogue without
  // matching names does.
  if (!db ||
      !db->Select("SELECT name FROM sqlite_master WHERE type = ? AND sql IS NOT NULL "
                         "AND name NOT LIKE 'sqlite_%' ORDER BY name",
                         {std::string(type)}, result))
    return names;
  for (const auto& row : result.rows) names.push_back(row[0].text);
  return names;
}

}  // namespace

bool ApplySchema(const RunningHost& host, std::string* error) {
  const HostServices& parts = host.services();
  if (!parts.db) {
    if (error) *error = "the database is not open: " + parts.dbError;
    return false;
  }
  std::string dir = FolderWithSlash(host.config().dataDir);
  std::string schema, defaults;
  if (!ReadFile(dir + "schema.sql", schema, error) || !ReadFile(dir + "host_defaults.sql", defaults, error))
    return false;
  SqliteDB& db = *parts.db;
  std::string err;
  if (!db.BeginTrans()) {
    if (error) *error = "cannot begin a transaction: " + db.LastErrorText();
    return false;
  }
  if (!db.Exec(schema, {}, &err) || !db.Exec(defaults, {}, &err)) {
    if (error) *error = err;
    // Rollback stands first in the test, so it runs even when error is null; its own failure is
    // added after the statement's reason.
    if (!db.Rollback() && error) *error += "; the rollback failed too: " + db.LastErrorText();
    return false;
  }
  if (!db.Commit()) {
    if (error) *error = "cannot commit the schema: " + db.LastErrorText();
    return false;
  }
  // Reached only after the commit, so a failed run does not reload the agent.
  parts.agent->Reload();
  return true;
}

std::vector<std::string> TableNames(const RunningHost& host) { return MasterNames(host, "table"); }
std::vector<std::string> IndexNames(const RunningHost& host) { return MasterNames(host, "index"); }

}  // namespace kq::host
