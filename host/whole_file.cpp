#include "host/whole_file.h"

#include "kq/base/file_system.h"

namespace kq::host {

bool WriteWholeFile(const std::string& path, std::string_view bytes, std::string* error) {
  // Under a temporary name, then renamed: a reader never sees part of it.
  const Status written = Files().WriteFileAtomic(path, bytes);
  if (!written.ok() && error) *error = written.text();
  return written.ok();
}

}  // namespace kq::host
