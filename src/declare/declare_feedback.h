// Feedback ("6022"): the request for the selected declarations' feedback,
// each returned package applied in a transaction of its own, and the report
// of every package written to a file the caller shows.
#pragma once

#include <string>

#include "kq/base/status.h"
#include "kq/error_info.h"
#include "kq/progress_view.h"
#include "src/declare/declare_manager.h"

namespace kq {

// Asks for and applies the feedback: OK once the report file is written
// (its path in *reportFile; *allApplied false when a package failed and was
// rolled back). A send that fails changes nothing and answers the network
// service's code and message.
[[nodiscard]] Status NetFeedback(TJWRYNDSBDeclareManager& manager, IJWRYNDSBDeclareInfos* infos,
                                 IProgressView* view, std::string* reportFile, bool* allApplied);
// Applies one package in a transaction of its own: committed when it
// applied, rolled back otherwise; the cached list then holds what is stored.
[[nodiscard]] Status ApplyPackage(TJWRYNDSBDeclareManager& manager, const std::string& path, std::string& report,
                                  IProgressView* view);
// The request file "Request_6022_<stamp>.xml" in the working folder (GBK).
[[nodiscard]] Status BuildHQFKQQ(std::string& path);

}  // namespace kq
