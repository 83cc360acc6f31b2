// The database schema of the host and the module (data/schema.sql) and the
// host's starting values (data/host_defaults.sql).
#pragma once

#include <string>
#include <vector>

namespace kq::host {

class RunningHost;

// Applies both files of the host's data folder to its database in one
// transaction; existing tables and rows are kept. False with the reason in
// *error.
[[nodiscard]] bool ApplySchema(const RunningHost& host, std::string* error);

// The names of the tables and of the indexes made by CREATE INDEX (those
// behind keys and UNIQUE rules are not listed), sorted.
std::vector<std::string> TableNames(const RunningHost& host);
std::vector<std::string> IndexNames(const RunningHost& host);

}  // namespace kq::host
