// The reply files of one answer of the bureau, kept on this machine: each
// answer gets a new folder of its own under the working folder
// ("replies/<code>_<time stamp>_<process>_<n>/"), created exclusively and
// without following a link, and its files are created there exclusively.
// A name the bureau gives must be a plain file name of the kinds the
// module reads (".xml", ".zip"); when any name is refused or any file
// cannot be written, nothing of that answer is kept.
#pragma once

#include <string>
#include <vector>

#include "kq/base/status.h"

namespace kq::host {

// A reply file as the answer carries it.
struct ReplyFile {
  std::string name;
  std::string bytes;
};

// At most this many files in one answer.
inline constexpr size_t kMaxReplyFiles = 1000;

// Whether the bureau may name a reply file so: a plain file name (no folder,
// no link, not hidden, at most 255 bytes of letters, digits, '_', '-', '.')
// ending in ".xml" or ".zip" (any case).
bool IsReplyFileName(const std::string& name);

// Writes the answer's files into a new folder under workDir; their paths in
// *paths, in the answer's order. On failure nothing of the answer is left.
[[nodiscard]] Status KeepReplyFiles(const std::string& workDir, const std::string& businessCode,
                                    const std::vector<ReplyFile>& files, std::vector<std::string>* paths);

}  // namespace kq::host
