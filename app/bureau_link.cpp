/*
 * Hands out the bureau's URL: the one from the options unchanged, else that of a simulator started
 * on the first call and kept for later ones; a failed start is tried again at the next call.
 */
#include "app/bureau_link.h"

#include <filesystem>

#include "host/data_files.h"

namespace kq::app {

bool BureauLink::Url(std::string& url, std::string& error) {
  if (!options_.bureau.empty()) {
    url = options_.bureau;
    return true;
  }
  if (!local_) {
    std::error_code ec;
    std::filesystem::create_directories(options_.work, ec);
    bureau::BureauConfig config;
    config.dbPath = (std::filesystem::path(options_.work) / "bureau.db").string();
    config.schemaDir = host::DataDir() + "bureau";
    local_ = bureau::Bureau::Start(config, &error);
    if (!local_) return false;
  }
  url = local_->Url();
  return true;
}

}  // namespace kq::app
