// IExcelService: the host's spreadsheets, OOXML workbooks (host/xlsx_workbook.h)
// opened from the templates and saved under new names.
#pragma once

#include <memory>
#include <string>

#include "host/xlsx_workbook.h"
#include "kq/host/excel_service.h"

namespace kq::host {

class ExcelService : public RefCounted<IExcelService> {
 public:
  ExcelService() = default;

  Ref<IExcelSheet> ActiveSheet() override;
  std::string LastErrorText() override { return lastError_; }
  Ref<IExcelSheets> Sheets() override;
  void Prepare() override;
  [[nodiscard]] bool Open(const std::string& path) override;
  [[nodiscard]] bool SaveAs(const std::string& path) override;

 private:
  std::shared_ptr<XlsxWorkbook> book_;
  std::string lastError_;
};

// The host's workbook for a name the module gives: ".xls" becomes ".xlsx".
std::string WorkbookName(const std::string& path);

}  // namespace kq::host
