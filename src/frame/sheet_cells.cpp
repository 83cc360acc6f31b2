/*
 * Puts texts into the host's spreadsheet cells, turning a missing sheet or cell into a raised
 * Error, and holds the template check and two amount formats.
 */
#include "src/frame/sheet_cells.h"

#include "kq/base/file_system.h"
#include "kq/base/format.h"
#include "kq/base/text.h"
#include "kq/errors.h"

namespace kq {

SheetCells::SheetCells(IExcelSheet* sheet) : cells_(sheet ? sheet->Cells() : nullptr) {
  if (!cells_) throw Error("电子表格没有可写的工作表");
}

void SheetCells::Put(int32_t column, int32_t row, const std::string& text) {
  Ref<IExcelCell> cell = cells_->Cell(column, row);
  if (!cell) throw Error(Format("电子表格没有单元格(%d, %d)", column, row));
  cell->SetText(text);
}

bool SpreadsheetTemplateExists(const std::string& path) {
  if (Files().Exists(path)) return true;
  // The length test comes first, because size() - 4 would wrap around on a shorter name.
  return path.size() >= 4 && SameText(path.substr(path.size() - 4), ".xls") && Files().Exists(path + "x");
}

std::string AmountText(Currency value) { return FormatAmount(value); }

std::string DaysText(Currency value) {
  const int64_t raw = value.raw;
  // raw counts ten-thousandths: 12500 gives 13000 / 1000 = 13, so "1.3", and -500 gives -1. The
  // sign is taken from tenths, since whole is 0 for -0.1.
  const int64_t tenths = raw >= 0 ? (raw + 500) / 1000 : -((-raw + 500) / 1000);
  const int64_t whole = tenths / 10;
  const int64_t frac = tenths % 10;
  return Format("%s%lld.%lld", tenths < 0 ? "-" : "", static_cast<long long>(whole < 0 ? -whole : whole),
                static_cast<long long>(frac < 0 ? -frac : frac));
}

}  // namespace kq
