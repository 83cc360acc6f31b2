/*
 * Fills spreadsheet templates through the host's service and saves the result under the caller's
 * name. Both exports check that the template exists, open it, write cells and save last, so the
 * template is only a starting point. Expected refusals come back as a Status, while a service that
 * cannot be created or a template that will not open raises.
 */
#include "src/taxmgr/summary_exports.h"

#include "kq/base/file_system.h"
#include "kq/base/format.h"
#include "kq/errors.h"
#include "kq/host/excel_service.h"
#include "src/frame/services.h"
#include "src/frame/sheet_cells.h"
#include "src/taxmgr/summary_sheets.h"

namespace kq {

namespace {

const char kListTemplate[] = "外籍人年度申报(清算)导出.xls";
const char kSummaryTemplate[] = "外籍人员年度申报(清算)管理.xls";

// The host's service with the template open; raises when it cannot open it.
Ref<IExcelService> OpenTemplate(const std::string& path) {
  Ref<IExcelService> excel = ExcelService();
  if (!excel) throw Error("创建电子表格服务接口失败！");
  excel->Prepare();
  if (!excel->Open(path)) throw Error("打开模板失败，失败原因：" + excel->LastErrorText());
  return excel;
}

// Saves the workbook; a refusal is the export's failure (1 with the
// service's reason), never reported as a written file.
Status SaveWorkbook(IExcelService* excel, const std::string& fileName) {
  if (excel->SaveAs(fileName)) return Status::Ok();
  return Status::Error(kErrBusiness, Format("写文件失败，失败原因：%s", excel->LastErrorText().c_str()));
}

// The summary at index 0 goes to row 2 and is numbered 1; rows 0 and 1 are left as the template
// has them. The five personal fields take columns 3 to 7.
void WriteListRow(SheetCells& cells, int32_t i, IJWRYNDSBTaxSummaryItem* summary) {
  const int32_t row = i + 2;
  cells.Put(0, row, std::to_string(i + 1));
  cells.Put(1, row, summary->GetPropDisplayText("BBLB"));
  cells.Put(2, row, summary->GetSBND());
  static const char* const kPerson[] = {"XM", "ZZLX", "ZZHM", "GJ", "LHSJ"};
  for (int c = 0; c < 5; ++c) cells.Put(3 + c, row, summary->GetPropDisplayText(kPerson[c]));
}

}  // namespace

Status ExportSummaryList(IJWRYNDSBTaxSummaryItems* summaries, const std::string& fileName) {
  const std::string path = AppEnvironment()->ExcelTemplateDir() + kListTemplate;
  if (!SpreadsheetTemplateExists(path)) return Status::Error(kErrBusiness, "外籍人年度申报(清算)导出模板不存在！");
  Ref<IExcelService> excel = OpenTemplate(path);
  SheetCells cells(excel->ActiveSheet().get());
  // A null or empty list writes no lines, and the workbook is still saved.
  for (int32_t i = 0; summaries && i < summaries->GetCount(); ++i)
    WriteListRow(cells, i, summaries->GetSummary(i).get());
  return SaveWorkbook(excel.get(), fileName);
}

Status ExportSummaryWorkbook(IJWRYNDSBTaxSummaryItem* summary, const std::string& fileName, uint8_t kind) {
  if (!summary) return Status::Error(kErrBusiness, "数据不存在。");
  // A workbook needs a sheet: a kind that selects none is refused before
  // anything is touched.
  const uint8_t mask = SummarySheetMask(kind);
  if (mask == 0) return Status::Error(kErrBusiness, Format("导出类型%d不正确。", kind));
  if (Files().Exists(fileName)) {
    const Status removed = Files().Remove(fileName);
    if (!removed.ok()) throw Error(removed.text());
  }
  std::string path = AppEnvironment()->ExcelTemplateDir();
  if (!path.empty() && path.back() != '/') path += '/';
  path += kSummaryTemplate;
  if (!SpreadsheetTemplateExists(path)) return Status::Error(kErrBusiness, "外籍人员年度申报(清算)管理导出模板不存在");
  Ref<IExcelService> excel = OpenTemplate(path);
  Ref<IExcelSheets> sheets = excel->Sheets();
  if (!sheets) throw Error("电子表格没有工作表");
  // Filling comes before any removal, while index k still names the template's own sheet k. A
  // template with fewer sheets just skips the absent ones.
  for (int32_t k = 0; k < kSummarySheets; ++k)
    if ((mask >> k & 1) && sheets->Count() > k) FillSummarySheet(sheets->Sheet(k).get(), k, summary);
  // Removal runs from the last sheet down because each removal shifts the later sheets. With mask
  // 4, which keeps sheet 2, it removes 3, 1 and 0; going upwards, removing 0 would move the wanted
  // sheet to index 1, where the next step would delete it.
  for (int32_t k = kSummarySheets - 1; k >= 0; --k)
    if (!(mask >> k & 1) && sheets->Count() > k && !sheets->Remove(k)) throw Error(Format("删除工作表%d失败", k));
  return SaveWorkbook(excel.get(), fileName);
}

}  // namespace kq
