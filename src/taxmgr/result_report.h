// The result report of a save batch: its text, and the file through which
// the caller finds it (LastError code 2 with the file's name).
#pragma once

#include <cstdint>
#include <string>

#include "kq/error_info.h"

namespace kq {

// "共处理N条记录：" + prefix "成功S条，" + prefix "失败F条，" with the last
// full-width mark replaced by "。"; prefix is the action word of a detail
// batch ("新增", "更新", "删除") and empty for the summary batch.
std::string ResultReportText(int32_t count, int32_t successes, int32_t failures, const std::string& prefix);

// Writes text (CR LF line breaks) into a new ".~tmp" file of the host in the
// ANSI code page and records code 2 with the file's full name.
void WriteResultReport(const std::string& text, IErrorInfo* lastError);

}  // namespace kq
