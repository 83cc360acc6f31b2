// Writing a spreadsheet through the host's service (IExcelService): the
// cells of one sheet, and the template check every export makes first.
#pragma once

#include <string>

#include "kq/currency.h"
#include "kq/host/excel_service.h"

namespace kq {

// The cells of one sheet of the open workbook.
class SheetCells {
 public:
  // The sheet's cells; raises kq::Error when the service gives none.
  explicit SheetCells(IExcelSheet* sheet);
  // Sets the text of the cell at (column, row); raises kq::Error when the
  // service has no such cell.
  void Put(int32_t column, int32_t row, const std::string& text);

 private:
  Ref<IExcelCells> cells_;
};

// Whether the spreadsheet template is there: the file itself, or for a
// ".xls" name the host's OOXML workbook of that name (".xlsx").
bool SpreadsheetTemplateExists(const std::string& path);

// "#0.00" and "#0.0" of an amount, half away from zero.
std::string AmountText(Currency value);
std::string DaysText(Currency value);

}  // namespace kq
