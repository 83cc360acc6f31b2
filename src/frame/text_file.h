// Whole-file text helpers over the file system interface (kq::Files(), so a
// test double can fail them). Each answers a Status: code 1 with the file
// system's reason and the path when the file cannot be written or read.
#pragma once

#include <string>

#include "kq/base/status.h"

namespace kq {

// Creates or truncates the file (0600) and writes the bytes as they are (no
// byte-order mark, no conversion). On failure the file may hold part of them.
Status SaveTextToFile(const std::string& text, const std::string& fileName);
// The whole content of the file into *text; on failure *text is empty.
Status LoadTextFromFile(const std::string& fileName, std::string* text);

}  // namespace kq
