// IExcelService: the host's spreadsheets. One workbook is open at a time:
// Prepare, open a template, write cell texts on its sheets, save it under a
// new name. Cells are addressed (column, row), both from 0.
#pragma once

#include <string>

#include "kq/com.h"

namespace kq {

struct IExcelCell : IUnknown {
  using Base = IUnknown;
  static constexpr Guid IID = {0x8D4BAE56, 0x7F60, 0x4182, {0xC3, 0xD4, 0xE5, 0xF6, 0x07, 0x18, 0x29, 0x3A}};
  // 11: the cell's text; the template's cell style stays, and a number is
  // stored as a number where that style is numeric.
  virtual void SetText(const std::string& text) = 0;
};

struct IExcelCells : IUnknown {
  using Base = IUnknown;
  static constexpr Guid IID = {0x8D4BAE57, 0x7F60, 0x4182, {0xC3, 0xD4, 0xE5, 0xF6, 0x07, 0x18, 0x29, 0x3A}};
  // 22: the cell at (column, row); null for a negative or too large address.
  virtual Ref<IExcelCell> Cell(int32_t column, int32_t row) = 0;
};

struct IExcelSheet : IUnknown {
  using Base = IUnknown;
  static constexpr Guid IID = {0x8D4BAE58, 0x7F60, 0x4182, {0xC3, 0xD4, 0xE5, 0xF6, 0x07, 0x18, 0x29, 0x3A}};
  virtual Ref<IExcelCells> Cells() = 0;  // 3
};

struct IExcelSheets : IUnknown {
  using Base = IUnknown;
  static constexpr Guid IID = {0x8D4BAE59, 0x7F60, 0x4182, {0xC3, 0xD4, 0xE5, 0xF6, 0x07, 0x18, 0x29, 0x3A}};
  virtual int32_t Count() = 0;                          // 3
  virtual Ref<IExcelSheet> Sheet(int32_t index) = 0;    // 4: null outside the list
  // 8: removes the sheet at index (nothing outside the list); false when it
  // is the workbook's last sheet, which a workbook cannot lose.
  [[nodiscard]] virtual bool Remove(int32_t index) = 0;
};

struct IExcelService : IUnknown {
  using Base = IUnknown;
  static constexpr Guid IID = {0x8D4BAE55, 0x7F60, 0x4182, {0xC3, 0xD4, 0xE5, 0xF6, 0x07, 0x18, 0x29, 0x3A}};
  // 3: the sheet cells are written to (the first one); null when no
  // workbook is open.
  virtual Ref<IExcelSheet> ActiveSheet() = 0;
  virtual std::string LastErrorText() = 0;  // 7: the cause of the last failure
  virtual Ref<IExcelSheets> Sheets() = 0;   // 9: null when no workbook is open
  virtual void Prepare() = 0;               // 12: closes any open workbook
  // 13: opens the workbook at path; a name ending ".xls" is the host's
  // workbook of the same name ending ".xlsx". False (LastErrorText) when it
  // cannot be read or is no workbook.
  [[nodiscard]] virtual bool Open(const std::string& path) = 0;
  // 14: writes the open workbook under path (a ".xls" name gets ".xlsx"),
  // atomically: a reader sees the old file or the new one whole. False
  // (LastErrorText) on failure, leaving no file of its own behind.
  [[nodiscard]] virtual bool SaveAs(const std::string& path) = 0;
};

}  // namespace kq
