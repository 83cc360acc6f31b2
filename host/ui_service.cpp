#include "host/ui_service.h"

#include "host/calendar.h"
#include "host/host.h"
#include "host/report_layout.h"
#include "host/report_pdf.h"

namespace kq::host {

bool UIService::PrintReport(const std::string& reportFile, const std::string& layoutFile,
                            const std::string& printerFile, int32_t, int32_t, uint32_t, IPrintDataSet* data,
                            INameValueList* params, std::string& error, INameValueList*) {
  if (reportOutput_.empty()) {
    error = "没有指定报表输出文件。";
    return false;
  }
  ReportLayout layout;
  ReportPages pages;
  Status status = LoadReportLayout(reportFile, layoutFile, printerFile, &layout);
  if (status.ok()) status = WriteReportPdf(layout, data, params, reportOutput_, &pages);
  if (!status.ok()) {
    error = status.text();
    return false;
  }
  lastReportPages_ = pages.pages;
  lastReportData_ = Ref<IPrintDataSet>(data);
  lastReportParams_ = Ref<INameValueList>(params);
  return true;
}

void UIService::NotifyDataChanged(const std::string& table, const std::string& registrationSeq,
                                  const std::string& month, const std::string& keyName,
                                  const std::string& taxRegistrationNo, int32_t kjywrid) {
  if (notifications_.size() >= kKeptNotifications) notifications_.erase(notifications_.begin());
  notifications_.push_back({table, registrationSeq, month, keyName, taxRegistrationNo, kjywrid});
  // The table is a record for the user; a database without it loses nothing,
  // so a failure is only logged.
  std::string error;
  static const std::string kInsert =
      "INSERT INTO SJBGTZ (BM, DJXH, YF, JZM, SWDJZH, KJYWRID, SJ) VALUES (?, ?, ?, ?, ?, ?, ?)";
  if (db_ && !db_->ExecCached(kInsert,
                              {table, registrationSeq, month, keyName, taxRegistrationNo, int64_t{kjywrid},
                               DateTimeText(Now())},
                              &error))
    if (RunningHost* host = RunningHost::Current()) host->services().debugger->ErrorA("SJBGTZ: " + error, "", 0);
}

}  // namespace kq::host
