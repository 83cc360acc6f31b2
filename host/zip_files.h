// Zip archives through libzip.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "kq/host/environment.h"

namespace kq::host {

// The host setting (table XTSZ) with the most bytes one extraction may
// write, and the value used when it is absent.
inline constexpr const char* kUnzipLimitSetting = "UnzipSizeLimit";
inline constexpr uint64_t kDefaultUnzipLimit = 100ull * 1024 * 1024;

// Creates (or replaces) the archive with the files, each stored under its
// file name. False, leaving no new archive, when a file is missing, two files
// share a name or the archive cannot be written.
[[nodiscard]] bool ZipFiles(const std::string& archive, const std::vector<std::string>& files, std::string* error);

// Extracts every member into folder (created when missing) and lists the
// files written. All or nothing: the result is false, and nothing of the
// archive is left in the folder, when a member's path is absolute or leaves
// the folder, a member is a symbolic link, two members share a name, a link
// (or anything but a folder or a plain file) already stands where a member
// goes, the members unpack to more than limit bytes, or a member cannot be
// read or written. A file already at a member's place is replaced.
[[nodiscard]] bool UnzipFiles(const std::string& archive, const std::string& folder, std::vector<std::string>& extracted,
                std::string* error, uint64_t limit = kDefaultUnzipLimit);

// The extraction limit the settings name (the default when they name none);
// false with error when the setting is no positive whole number of bytes.
[[nodiscard]] bool UnzipLimit(ISysConfig* settings, uint64_t& limit, std::string* error);

// Whether a member name stays inside the folder it is extracted to: relative,
// no drive letter, no ".." part ("\" counts as a separator too).
bool IsSafeMemberName(const std::string& name);

}  // namespace kq::host
