// An OOXML workbook (.xlsx) held in memory: its package parts as read, the
// XML parts the host changes parsed once. Opened from a template, its cells
// get texts in the template's cell styles, sheets can be removed, and it is
// written whole under a new name. Everything the host does not touch
// (styles, shared strings, merged cells, column widths, themes) is written
// back as it came.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "kq/base/status.h"

namespace kq::host {

class XlsxSheet;

class XlsxWorkbook {
 public:
  ~XlsxWorkbook();
  XlsxWorkbook(const XlsxWorkbook&) = delete;
  XlsxWorkbook& operator=(const XlsxWorkbook&) = delete;

  // The workbook at path (read through kq::Files()); a failure names the
  // path and what is wrong with it.
  static Status Open(const std::string& path, std::unique_ptr<XlsxWorkbook>* out);

  int32_t SheetCount() const { return static_cast<int32_t>(sheets_.size()); }
  // The sheet at index (null outside the list); it stays valid, removed or
  // not, while anyone holds it.
  std::shared_ptr<XlsxSheet> Sheet(int32_t index) const;
  std::string SheetName(int32_t index) const;
  // Removes the sheet at index with its part; refuses the last sheet.
  Status RemoveSheet(int32_t index);

  // The package as a zip archive, written atomically under path.
  Status Save(const std::string& path) const;

 private:
  struct Impl;
  XlsxWorkbook();
  std::unique_ptr<Impl> impl_;
  std::vector<std::shared_ptr<XlsxSheet>> sheets_;
};

// One worksheet of an open workbook.
class XlsxSheet {
 public:
  struct Impl;
  explicit XlsxSheet(std::unique_ptr<Impl> impl);
  ~XlsxSheet();

  // Writes text into the cell at (column, row), both from 0, creating it
  // where the template has none. The cell keeps its style (else the row's
  // or the column's); a decimal number goes in as a number where that
  // style's number format is numeric, anything else as text. An empty text
  // leaves the cell blank. False for an address outside the sheet's range.
  bool SetText(int32_t column, int32_t row, const std::string& text);

  Impl& impl() { return *impl_; }

 private:
  std::unique_ptr<Impl> impl_;
};

// "A1" style reference of (column, row) from 0.
std::string CellReference(int32_t column, int32_t row);

}  // namespace kq::host
