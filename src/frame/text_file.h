// Whole-file text helpers; both raise kq::Error when the file cannot be opened.
#pragma once

#include <string>

namespace kq {

// Creates or truncates the file and writes the bytes as they are.
void SaveTextToFile(const std::string& text, const std::string& fileName);
// Returns the whole content of the file.
std::string LoadTextFromFile(const std::string& fileName);

}  // namespace kq
