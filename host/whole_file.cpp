#include "host/whole_file.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace kq::host {

bool WriteWholeFile(const std::string& path, std::string_view bytes, std::string* error) {
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) {
    if (error) *error = path + ": " + std::strerror(errno);
    return false;
  }
  bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  int err = errno;
  if (std::fclose(f) != 0 && ok) {
    ok = false;
    err = errno;
  }
  if (!ok) {
    std::remove(path.c_str());
    if (error) *error = path + ": " + std::strerror(err);
  }
  return ok;
}

}  // namespace kq::host
