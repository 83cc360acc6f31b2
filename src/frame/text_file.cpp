/*
 * Passes whole-file reads and writes to Files() and returns its Status unchanged.
 */
#include "src/frame/text_file.h"

#include "kq/base/file_system.h"

namespace kq {

Status SaveTextToFile(const std::string& text, const std::string& fileName) {
  return Files().WriteFile(fileName, text);
}

Status LoadTextFromFile(const std::string& fileName, std::string* text) {
  Status read = Files().ReadFile(fileName, text);
  // Drops whatever part a failed read may have left in *text.
  if (!read.ok()) text->clear();
  return read;
}

}  // namespace kq
