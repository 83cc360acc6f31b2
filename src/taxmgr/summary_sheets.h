// The four sheets of one summary's workbook (days in China, wage income,
// tax-exempt allowances, tax computation): the person's header, one line
// per detail row at its month's place, and the totals.
#pragma once

#include <cstdint>

#include "kq/host/excel_service.h"
#include "kq/records.h"

namespace kq {

constexpr int32_t kSummarySheets = 4;

// The sheets an export kind selects, bit k for sheet k: 0 to 3 one sheet,
// 4 all four, anything else none.
uint8_t SummarySheetMask(uint8_t kind);

// Fills sheet k of the open workbook from the summary; raises kq::Error for
// a month text that is no number, a wage row without a month of 1 to 12,
// or a cell the sheet does not have.
void FillSummarySheet(IExcelSheet* sheet, int32_t k, IJWRYNDSBTaxSummaryItem* summary);

// The part of MXSDYF from its fifth character that names the month: "无"
// for a row without one (the bonus row of a year without a bonus).
bool MonthIsNone(const std::string& mxsdyf);

}  // namespace kq
