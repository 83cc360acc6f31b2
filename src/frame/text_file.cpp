#include "src/frame/text_file.h"

#include "kq/base/file_system.h"
#include "kq/errors.h"

namespace kq {

void SaveTextToFile(const std::string& text, const std::string& fileName) {
  if (const Status written = Files().WriteFile(fileName, text); !written.ok()) throw Error(written.text());
}

std::string LoadTextFromFile(const std::string& fileName) {
  std::string text;
  if (const Status read = Files().ReadFile(fileName, &text); !read.ok()) throw Error(read.text());
  return text;
}

}  // namespace kq
