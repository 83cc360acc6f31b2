// The Base64 text of a file, appended to a file being written piece by
// piece: the file is read in pieces of a whole number of three-byte groups,
// whose texts join to the text of the whole, so neither is held whole.
#pragma once

#include <string>

#include "kq/base/file_system.h"
#include "kq/base/status.h"

namespace kq {

// Fails (code 1) when the file cannot be read or the text not written.
Status AppendBase64OfFile(const std::string& path, WritableFile& out);

}  // namespace kq
