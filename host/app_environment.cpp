/*
 * Brings the folders into one form at construction, so that the getters can append names without
 * checking for a slash.
 */
#include "host/app_environment.h"

#include <filesystem>

namespace kq::host {

std::string FolderWithSlash(const std::string& folder) {
  std::string out = folder.empty() ? std::filesystem::current_path().string() : folder;
  while (out.size() > 1 && out.back() == '/') out.pop_back();
  // "/data//" becomes "/data/", while the root stays "/" and does not become "//".
  if (out != "/") out += '/';
  return out;
}

AppEnvironment::AppEnvironment(const std::string& workDir, const std::string& dataDir,
                               const std::string& workbookDir, std::string version)
    : workDir_(FolderWithSlash(workDir)),
      dataDir_(FolderWithSlash(dataDir)),
      workbookDir_(FolderWithSlash(workbookDir)),
      version_(std::move(version)) {}

}  // namespace kq::host
