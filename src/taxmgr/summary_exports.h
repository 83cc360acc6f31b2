// The manager's two spreadsheet exports: the summary list, one line a
// summary, and one summary's forms in the sheets of a workbook, each filled
// into the host's template and saved under the caller's file name. Each
// answers a Status: code 1 with the reason for a missing template, a
// missing summary, an export kind that selects no sheet or a workbook the
// service would not save (never reported as a written file); an error
// raised by the service or a sheet is the caller's to catch.
#pragma once

#include <cstdint>
#include <string>

#include "kq/base/status.h"
#include "kq/records.h"

namespace kq {

Status ExportSummaryList(IJWRYNDSBTaxSummaryItems* summaries, const std::string& fileName);
// kind: 0 to 3 one sheet, 4 all four (SummarySheetMask). An existing file
// of that name is removed first.
Status ExportSummaryWorkbook(IJWRYNDSBTaxSummaryItem* summary, const std::string& fileName, uint8_t kind);

}  // namespace kq
