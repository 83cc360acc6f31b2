// Zip archives through libzip.
#pragma once

#include <string>
#include <vector>

namespace kq::host {

// Creates (or replaces) the archive with the files, each stored under its
// file name. False, leaving no new archive, when a file is missing, two files
// share a name or the archive cannot be written.
[[nodiscard]] bool ZipFiles(const std::string& archive, const std::vector<std::string>& files, std::string* error);

// Extracts every member into folder (created when missing) and lists the
// files written. A member whose path is absolute or leaves the folder is not
// extracted and makes the result false; the other members are extracted.
[[nodiscard]] bool UnzipFiles(const std::string& archive, const std::string& folder,
                std::vector<std::string>& extracted, std::string* error);

// Whether a member name stays inside the folder it is extracted to: relative,
// no drive letter, no ".." part ("\" counts as a separator too).
bool IsSafeMemberName(const std::string& name);

}  // namespace kq::host
