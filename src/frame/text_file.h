// Whole-file text helpers over the file system interface (kq::Files(), so a
// test double can fail them); both raise kq::Error with the file system's
// reason when the file cannot be written or read.
#pragma once

#include <string>

namespace kq {

// Creates or truncates the file (0600) and writes the bytes as they are.
void SaveTextToFile(const std::string& text, const std::string& fileName);
// Returns the whole content of the file.
std::string LoadTextFromFile(const std::string& fileName);

}  // namespace kq
