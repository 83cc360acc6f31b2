// Zip archives made in memory for the seeds of the fuzz targets.
#pragma once

#include <string>
#include <utility>
#include <vector>

namespace kq::fuzz {

// The archive of the members (name, bytes) in their order; a member named
// with a trailing "@" is a symbolic link to its bytes.
std::string Archive(const std::vector<std::pair<std::string, std::string>>& members);

}  // namespace kq::fuzz
