// The database schema of the host and the module (data/schema.sql) and the
// host's starting values (data/host_defaults.sql).
#pragma once

#include <string>
#include <vector>

namespace kq::host {

// Applies both files of the running host's data folder to its database in one
// transaction; existing tables and rows are kept. False with the reason in
// *error.
[[nodiscard]] bool ApplySchema(std::string* error);

// The names of the tables and of the indexes made by CREATE INDEX (those
// behind keys and UNIQUE rules are not listed), sorted.
std::vector<std::string> TableNames();
std::vector<std::string> IndexNames();

}  // namespace kq::host
