// The result report of a save batch: its text, and the file through which
// the caller finds it (LastError code 2 with the file's name).
#pragma once

#include <cstdint>
#include <string>

#include "kq/base/status.h"

namespace kq {

// "共处理N条记录：" + prefix "成功S条，" + prefix "失败F条，" with the last
// full-width mark replaced by "。"; prefix is the action word of a detail
// batch ("新增", "更新", "删除") and empty for the summary batch.
std::string ResultReportText(int32_t count, int32_t successes, int32_t failures, const std::string& prefix);

// Writes text (CR LF line breaks) into a new ".~tmp" file of the host in
// UTF-8 without a byte order mark; its full name in *file. A batch writes its report before
// it commits, so a report that cannot be written fails the batch before
// anything is stored.
Status WriteResultReport(const std::string& text, std::string* file);

// The report of a batch whose commit failed after the report was written:
// removed, so no report claims what was not stored (a failure is logged).
void DropResultReport(const std::string& file);

}  // namespace kq
