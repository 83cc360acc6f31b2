// An OOXML workbook (.xlsx) held in memory: its package parts as read, the
// XML parts the host changes parsed once. Opened from a template, its cells
// get texts in the template's cell styles (host/xlsx_sheet.h), sheets can be
// removed, and it is written whole under a new name. Every part the host
// does not change (styles, shared strings, themes, a sheet nobody wrote to)
// goes back byte for byte as it came.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "host/xlsx_sheet.h"
#include "kq/base/status.h"

namespace kq::host {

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

}  // namespace kq::host
