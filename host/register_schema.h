// The tables of the host's register of taxpayers and of its wage and bonus
// returns (data/schema_register.sql).
#pragma once

#include <string>

namespace kq::host {

// Applies the file of the running host's data folder to its database;
// existing tables and rows are kept. False with the reason in *error.
bool ApplyRegisterSchema(std::string* error);

}  // namespace kq::host
