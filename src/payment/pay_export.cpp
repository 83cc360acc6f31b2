// The payment manager's exports: the payment detail sheet to print before
// paying (JKMX), and the query sheets of past payments by batch (LSCX_PC)
// and by levy item (LSCX_MX), each a host template filled and saved under
// the caller's name, with a notice file naming it.
#include "kq/base/file_system.h"
#include "kq/export_info.h"
#include "kq/errors.h"
#include "src/frame/operation.h"
#include "src/frame/progress.h"
#include "src/frame/services.h"
#include "src/frame/sheet_cells.h"
#include "src/payment/pay_register.h"
#include "src/payment/pay_values.h"
#include "src/payment/tax_pay_manager.h"

namespace kq {

namespace {

using pay::Amount;
using pay::Date;
using pay::Text;

// Formatting is left to the host's BaseFuncs, fetched again for each cell, so a host that offers
// none makes the export raise while rows are being written.
std::string MonthText(IBusinessObject* o) { return BaseFuncs()->FormatMonthText(Text(o, "SDYF"), "yyyy年MM月"); }
std::string AmountOf(IBusinessObject* o, const char* name) { return BaseFuncs()->FormatAmount(Amount(o, name).ToDouble()); }
std::string DateOf(IBusinessObject* o, const char* name) { return BaseFuncs()->DateText(Date(o, name)); }
// SL is already a percentage, so the sign is appended without multiplying.
std::string RateOf(IBusinessObject* o) { return AmountOf(o, "SL") + "%"; }

// A sheet step: an empty list writes nothing; otherwise the template opened,
// the cells written with the progress shown, and the workbook saved. 0 when
// saved, -1 otherwise with the reason in lastError (a stale notice of an
// earlier export must not stand beside a failure).
template <class Fill>
int32_t ExportSheet(IErrorInfo* lastError, const char* templateName, int32_t count, const std::string& fileName,
                    IProgressView* progress, Fill&& fill) {
  // Checked before the service is touched; PaymentDetail relies on at least one row for its month
  // range.
  if (count <= 0) {
    lastError->SetError(kErrBusiness, "没有可导出的数据。");
    return -1;
  }
  Ref<IExcelService> excel = ExcelService();
  if (!excel) throw Error("创建电子表格服务接口失败！");
  excel->Prepare();
  const std::string path = AppEnvironment()->ExcelTemplateDir() + templateName;
  if (!excel->Open(path)) throw Error("打开模板失败，失败原因：" + excel->LastErrorText());
  // Built before the progress begins, so a workbook without a usable sheet raises with no progress
  // started.
  SheetCells cells(excel->ActiveSheet().get());
  progress->BeginProgress("正在导出", count, "导出进度");
  {
    // The block ends before SaveAs, so end is destroyed once the rows are written, and also when
    // fill raises.
    ProgressEnd end(progress);
    fill(cells);
  }
  if (excel->SaveAs(fileName)) return 0;
  lastError->SetError(kErrBusiness, "写文件失败，失败原因：" + excel->LastErrorText());
  return -1;
}

// Called before a list item is written, with its index from 0, so the last position set is count -
// 1.
void StepAt(IProgressView* progress, int32_t i) {
  progress->SetPosition(i);
  ProcessMessages();
}

// Writes one line per batch followed by one line per levy item, then fills the heading in row 1.
// Batch lines and levy lines share columns 7 and 8 for amount and due date, while columns 3 to 6
// are filled on levy lines only.
int32_t PaymentDetail(IErrorInfo* lastError, ITaxPayG3PCItems* batches, const std::string& fileName, IProgressView* progress) {
  const int32_t n = batches->GetCount();
  return ExportSheet(lastError, "缴款明细打印.xls", n, fileName, progress, [&](SheetCells& cells) {
    // row runs on across batches: a first batch with two levy items takes rows 3, 4 and 5, and the
    // next batch starts at 6.
    int32_t row = 3;
    std::string lowest, highest;
    for (int32_t i = 0; i < n; ++i) {
      StepAt(progress, i);
      Ref<ITaxPayG3PCItem> b = batches->Item(i);
      const std::string month = Text(b.get(), "SDYF");
      // The first month seeds both bounds; without i == 0 the empty lowest would stay, because no
      // text sorts before it.
      if (i == 0 || month < lowest) lowest = month;
      if (i == 0 || month > highest) highest = month;
      cells.Put(0, row, std::to_string(i + 1));
      cells.Put(1, row, MonthText(b.get()));
      cells.Put(2, row, pay::GetReportName(b.get()));
      cells.Put(7, row, AmountOf(b.get(), "SJYNSE"));
      cells.Put(8, row, DateOf(b.get(), "JKQX"));
      ++row;
      Ref<ITaxPayG3ZSPMItems> levies = b->ZSPMItems();
      // The test of levies covers a batch without a levy list, which keeps its single line.
      for (int32_t j = 0; levies && j < levies->GetCount(); ++j, ++row) {
        Ref<ITaxPayG3ZSPMItem> z = levies->Item(j);
        cells.Put(3, row, Text(z.get(), "ZSPMMC"));
        cells.Put(4, row, RateOf(z.get()));
        cells.Put(5, row, DateOf(z.get(), "SKSSQ_Q"));
        cells.Put(6, row, DateOf(z.get(), "SKSSQ_Z"));
        cells.Put(7, row, AmountOf(z.get(), "YBTSE"));
        cells.Put(8, row, DateOf(z.get(), "JKQX"));
      }
    }
    // Written last, since the month range is known only after the loop.
    Ref<IBaseFuncs> funcs = BaseFuncs();
    cells.Put(2, 1, Agent()->Name());
    cells.Put(6, 1, funcs->FormatMonthText(lowest, "yyyy年MM月"));
    cells.Put(8, 1, funcs->FormatMonthText(highest, "yyyy年MM月"));
  });
}

// Writes one line per batch from row 1 on, leaving row 0 of the template as it is. The levy items
// are not read; the amounts are the batch's own values.
int32_t BatchQuery(IErrorInfo* lastError, ITaxPayG3PCItems* batches, const std::string& fileName, IProgressView* progress) {
  const int32_t n = batches->GetCount();
  return ExportSheet(lastError, "缴款批次查询.xls", n, fileName, progress, [&](SheetCells& cells) {
    for (int32_t i = 0; i < n; ++i) {
      StepAt(progress, i);
      Ref<ITaxPayG3PCItem> b = batches->Item(i);
      const int32_t row = i + 1;
      cells.Put(0, row, std::to_string(i + 1));
      cells.Put(1, row, MonthText(b.get()));
      cells.Put(2, row, pay::GetReportName(b.get()));
      cells.Put(3, row, AmountOf(b.get(), "SJYNSE"));
      cells.Put(4, row, AmountOf(b.get(), "SJYJSE"));
      cells.Put(5, row, DateOf(b.get(), "JKRQ"));
      cells.Put(6, row, b->KKFKBZName(pay::Integer(b.get(), "KKFKBZ")));
    }
  });
}

// Takes a levy list directly rather than batches, so the lines carry no running number, month or
// report name. Columns 4 and 5 set the YBTSE amount beside SJSE.
int32_t LevyQuery(IErrorInfo* lastError, ITaxPayG3ZSPMItems* levies, const std::string& fileName, IProgressView* progress) {
  const int32_t n = levies->GetCount();
  return ExportSheet(lastError, "缴款明细查询.xls", n, fileName, progress, [&](SheetCells& cells) {
    for (int32_t i = 0; i < n; ++i) {
      StepAt(progress, i);
      Ref<ITaxPayG3ZSPMItem> z = levies->Item(i);
      const int32_t row = i + 1;
      cells.Put(0, row, Text(z.get(), "ZSPMMC"));
      cells.Put(1, row, RateOf(z.get()));
      cells.Put(2, row, DateOf(z.get(), "SKSSQ_Q"));
      cells.Put(3, row, DateOf(z.get(), "SKSSQ_Z"));
      cells.Put(4, row, AmountOf(z.get(), "YBTSE"));
      cells.Put(5, row, AmountOf(z.get(), "SJSE"));
      cells.Put(6, row, DateOf(z.get(), "JKQX"));
    }
  });
}

}  // namespace

// Checks the request before any work: a null info or a missing data set is set in lastError_ and
// answered with -1, while an object of another interface raises.
int32_t TJWRYNDSBTaxPayManager::ExprotObjects(IBusinessObject* info, IProgressView* progress) {
  return RunOperation(lastError_.get(), Method("ExprotObjects"), -1, [&]() -> int32_t {
    if (!info) {
      lastError_->SetError(kErrBusiness, "参数[AInfo]为空)");
      return -1;
    }
    Ref<IExportInfo> request = QueryRef<IExportInfo>(info);
    if (!request) throw Error("参数[AInfo]不是导出请求");
    if (!request->GetDataSet()) {
      lastError_->SetError(kErrBusiness, "数据集对象为空。");
      return -1;
    }
    Ref<IProgressView> view = ProgressOrDefault(progress);
    return DoExprotObjects(request.get(), view.get());
  });
}

// Picks the sheet by the kind text, which also decides the interface the data set must offer. Each
// sheet runs in a RunOperation of its own inside this one, under its own method name, and only a 0
// from it leads on to the notice.
int32_t TJWRYNDSBTaxPayManager::DoExprotObjects(IExportInfo* request, IProgressView* progress) {
  return RunOperation(lastError_.get(), Method("DoExprotObjects"), -1, [&]() -> int32_t {
    const std::string kind = request->GetKind();
    const std::string fileName = request->GetFileName();
    Ref<IUnknown> data = request->GetDataSet();
    int32_t result = -1;
    if (kind == "JKMX" || kind == "LSCX_PC") {
      Ref<ITaxPayG3PCItems> batches = QueryRef<ITaxPayG3PCItems>(data);
      if (!batches) {
        lastError_->SetError(kErrBusiness, "数据集对象不正确。");
        return -1;
      }
      result = kind == "JKMX" ? RunOperation(lastError_.get(), Method("DoExprotObjects_JKMX"), -1,
                                             [&] { return PaymentDetail(lastError_.get(), batches.get(), fileName, progress); })
                              : RunOperation(lastError_.get(), Method("DoExportObjects_LSCX_PC"), -1,
                                             [&] { return BatchQuery(lastError_.get(), batches.get(), fileName, progress); });
    } else if (kind == "LSCX_MX") {
      Ref<ITaxPayG3ZSPMItems> levies = QueryRef<ITaxPayG3ZSPMItems>(data);
      if (!levies) {
        lastError_->SetError(kErrBusiness, "数据集对象不正确。");
        return -1;
      }
      result = RunOperation(lastError_.get(), Method("DoExportObjects_LSCX_MX"), -1,
                            [&] { return LevyQuery(lastError_.get(), levies.get(), fileName, progress); });
    } else {
      lastError_->SetError(kErrBusiness, "导出类型" + kind + "不正确。");
      return -1;
    }
    // A failed sheet must not get a notice, which would replace the reason in lastError_.
    if (result != 0) return result;
    // The notice of the saved file, in UTF-8 as every text the host reads (a
    // folder's name may hold what GBK cannot).
    const std::string notice = BaseFuncs()->NewTempFileName(".~tmp");
    const Status written = Files().WriteFile(notice, "保存成功。文件路径：" + fileName);
    if (!written.ok()) throw Error(written.text());
    // Success also goes through SetError: the error text then carries the notice's path, so
    // callers must judge by the returned 0 and not by an error being present.
    lastError_->SetError(kErrReportFile, notice);
    return 0;
  });
}

}  // namespace kq
