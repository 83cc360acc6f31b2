#include "src/frame/text_file.h"

#include <fstream>
#include <iterator>

#include "kq/base/format.h"
#include "kq/errors.h"

namespace kq {

void SaveTextToFile(const std::string& text, const std::string& fileName) {
  std::ofstream out(fileName, std::ios::binary | std::ios::trunc);
  if (!out) throw Error(Format("Cannot create file \"%s\"", fileName.c_str()));
  out.write(text.data(), static_cast<std::streamsize>(text.size()));
  out.close();
  if (!out) throw Error(Format("Cannot write file \"%s\"", fileName.c_str()));
}

std::string LoadTextFromFile(const std::string& fileName) {
  std::ifstream in(fileName, std::ios::binary);
  if (!in) throw Error(Format("Cannot open file \"%s\"", fileName.c_str()));
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (in.bad()) throw Error(Format("Cannot read file \"%s\"", fileName.c_str()));
  return text;
}

}  // namespace kq
