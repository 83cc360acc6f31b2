// The host the fuzz targets of the import and of kqhost calc run on: started
// once per process over a fresh database in memory with every table, the
// starting values and the sample taxpayers, in a working folder of its own,
// with the module loaded. It stops, and its folder goes, when the process
// ends.
#pragma once

#include <map>
#include <string>

namespace kq::host {
class RunningHost;
}

namespace kq::fuzz {

class FuzzHost {
 public:
  // The fuzz host; raises std::runtime_error when it cannot start.
  static FuzzHost& Get();

  // Its running host, which it owns.
  host::RunningHost& Host();

  // Every table's rows as text, by table.
  std::map<std::string, std::string> Contents();
  // Puts back the starting rows of every table that differs from them.
  void Restore(const std::map<std::string, std::string>& now);
  // The contents as the host started (what Restore puts back).
  const std::map<std::string, std::string>& start() const { return start_; }

  // Runs a statement on the database; raises std::runtime_error when it is refused.
  void Exec(const std::string& sql);

  ~FuzzHost();

 private:
  FuzzHost();
  std::string workDir_;
  std::map<std::string, std::string> start_;
  struct Module;
  Module* module_ = nullptr;
};

}  // namespace kq::fuzz
