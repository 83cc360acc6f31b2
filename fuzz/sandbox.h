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

// Runs check(root) and answers its problem, a raised error as one; then
// removes root's subfolder (what the check wrote).
template <class Check>
std::string RunInSandbox(const Sandbox& sandbox, const char* subfolder, Check check) {
  std::string problem;
  try {
    problem = check(sandbox.path());
  } catch (const std::exception& e) {
    problem = std::string("raised ") + e.what();
  }
  std::error_code ec;
  std::filesystem::remove_all(sandbox.path() / subfolder, ec);
  return problem;
}

}  // namespace kq::fuzz
