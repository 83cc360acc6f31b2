/*
 * Gives access to one workbook through small counted wrappers: the service hands out sheets, a
 * sheet its cells, and a cell writes text straight into the shared sheet. Open must succeed before
 * sheets can be had or a save made. The text of a failed Open or SaveAs is kept for LastErrorText.
 */
#include "host/excel_service.h"

#include "kq/base/text.h"

namespace kq::host {

namespace {

class ExcelCell : public RefCounted<IExcelCell> {
 public:
  ExcelCell(std::shared_ptr<XlsxSheet> sheet, int32_t column, int32_t row)
      : sheet_(std::move(sheet)), column_(column), row_(row) {}
  void SetText(const std::string& text) override { static_cast<void>(sheet_->SetText(column_, row_, text)); }

 private:
  std::shared_ptr<XlsxSheet> sheet_;
  int32_t column_;
  int32_t row_;
};

class ExcelCells : public RefCounted<IExcelCells> {
 public:
  explicit ExcelCells(std::shared_ptr<XlsxSheet> sheet) : sheet_(std::move(sheet)) {}
  // Both indexes count from 0, so column 16383 is the last one accepted and column 16384 gives
  // null.
  Ref<IExcelCell> Cell(int32_t column, int32_t row) override {
    // The address was checked here, so the cell's write cannot refuse it.
    if (column < 0 || row < 0 || column >= 16384 || row >= 1048576) return nullptr;
    return MakeRef<ExcelCell>(sheet_, column, row);
  }

 private:
  std::shared_ptr<XlsxSheet> sheet_;
};

class ExcelSheet : public RefCounted<IExcelSheet> {
 public:
  explicit ExcelSheet(std::shared_ptr<XlsxSheet> sheet) : sheet_(std::move(sheet)) {}
  Ref<IExcelCells> Cells() override { return MakeRef<ExcelCells>(sheet_); }

 private:
  std::shared_ptr<XlsxSheet> sheet_;
};

class ExcelSheets : public RefCounted<IExcelSheets> {
 public:
  explicit ExcelSheets(std::shared_ptr<XlsxWorkbook> book) : book_(std::move(book)) {}
  int32_t Count() override { return book_->SheetCount(); }
  Ref<IExcelSheet> Sheet(int32_t index) override {
    auto sheet = book_->Sheet(index);
    return sheet ? MakeRef<ExcelSheet>(std::move(sheet)) : nullptr;
  }
  bool Remove(int32_t index) override { return book_->RemoveSheet(index).ok(); }

 private:
  // Shared ownership: a collection handed out earlier keeps its own book after Prepare or another
  // Open drops the service's.
  std::shared_ptr<XlsxWorkbook> book_;
};

}  // namespace

std::string WorkbookName(const std::string& path) {
  // Open and SaveAs both map names here, so they agree: "a.xls" becomes "a.xlsx", while "a.xlsx"
  // ends in "xlsx" and stays.
  if (path.size() >= 4 && SameText(path.substr(path.size() - 4), ".xls")) return path + "x";
  return path;
}

Ref<IExcelSheet> ExcelService::ActiveSheet() {
  if (!book_) return nullptr;
  return MakeRef<ExcelSheet>(book_->Sheet(0));
}

Ref<IExcelSheets> ExcelService::Sheets() {
  if (!book_) return nullptr;
  return MakeRef<ExcelSheets>(book_);
}

void ExcelService::Prepare() {
  book_.reset();
  lastError_.clear();
}

bool ExcelService::Open(const std::string& path) {
  // The old book goes first, so after a failed Open there is none and SaveAs refuses.
  book_.reset();
  std::unique_ptr<XlsxWorkbook> book;
  const Status status = XlsxWorkbook::Open(WorkbookName(path), &book);
  if (!status.ok()) {
    lastError_ = status.text();
    return false;
  }
  book_ = std::move(book);
  return true;
}

bool ExcelService::SaveAs(const std::string& path) {
  if (!book_) {
    lastError_ = "没有打开的工作簿";
    return false;
  }
  const Status status = book_->Save(WorkbookName(path));
  if (!status.ok()) lastError_ = status.text();
  return status.ok();
}

}  // namespace kq::host
