// Invalidation (作废): the request to the bureau ("6047") and, once a
// declaration feedback of result 6 confirms the withdrawal, the retirement
// of every version of the month and category and a fresh row.
#pragma once

#include <string>

#include "kq/base/status.h"
#include "kq/declare.h"
#include "kq/error_info.h"
#include "kq/progress_view.h"
#include "src/declare/declare_manager.h"

namespace kq {

// Marks the declaration "作废处理中" (ZFBZ 2, a new batch ZFPCH), writes the
// request and sends it. A request that cannot be written or sent leaves
// ZFBZ 0 ("申报成功,作废失败"), so it can be requested again. netOutcome takes
// the network service's code and message of the send.
[[nodiscard]] Status InvalidDeclare(TJWRYNDSBDeclareManager& manager, IJWRYNDSBDeclareInfo* info,
                                    IErrorInfo* netOutcome, IProgressView* view);
// Sends the technic file under "6047" with the serial, file name, batch and
// the month's first and last day.
[[nodiscard]] Status SendInvalidInfo(TJWRYNDSBDeclareManager& manager, IJWRYNDSBDeclareInfo* info,
                                     const std::string& technicFile, IErrorInfo* netOutcome, IProgressView* view);
// Every version of the record's month and category becomes invalidated
// (SBBZ 3) with the record's SBFKXX, and a fresh row (SBLX 0, XZCS 0,
// "未申报") opens the month again. Runs in the caller's transaction.
[[nodiscard]] Status DoInvalidAmendDeclare(TJWRYNDSBDeclareManager& manager, IJWRYNDSBDeclareInfo* info,
                                           IProgressView* view);

}  // namespace kq
