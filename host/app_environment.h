// IAppEnvironment: the host's folders and product version.
#pragma once

#include <string>

#include "kq/host/environment.h"

namespace kq::host {

class AppEnvironment : public RefCounted<IAppEnvironment> {
 public:
  // Folders are given with or without their trailing '/'. The report
  // layouts are the data folder's "templates/"; the spreadsheet templates
  // are workbookDir (made at build time from data/templates/workbooks.json).
  AppEnvironment(const std::string& workDir, const std::string& dataDir, const std::string& workbookDir,
                 std::string version);

  std::string WorkDir() override { return workDir_; }
  std::string ProductVersion() override { return version_; }
  std::string ReportTemplateDir() override { return dataDir_ + "templates/"; }
  std::string ExcelTemplateDir() override { return workbookDir_; }

 private:
  std::string workDir_;
  std::string dataDir_;
  std::string workbookDir_;
  std::string version_;
};

// The folder with exactly one trailing '/'; the current folder when empty.
std::string FolderWithSlash(const std::string& folder);

}  // namespace kq::host
