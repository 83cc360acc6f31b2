// A folder of this process's fuzz inputs under the temporary folder,
// removed with everything in it when the process ends.
#pragma once

#include <stdlib.h>

#include <filesystem>
#include <stdexcept>
#include <string>

namespace kq::fuzz {

class Sandbox {
 public:
  explicit Sandbox(const std::string& name) {
    std::string tmpl = (std::filesystem::temp_directory_path() / ("kqfuzz-" + name + "-XXXXXX")).string();
    if (!mkdtemp(tmpl.data())) throw std::runtime_error("cannot make the fuzz sandbox");
    path_ = tmpl;
  }
  ~Sandbox() {
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
  }
  Sandbox(const Sandbox&) = delete;
  Sandbox& operator=(const Sandbox&) = delete;
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

}  // namespace kq::fuzz
