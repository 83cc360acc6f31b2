/*
 * Renders reports to a PDF file and keeps the recent data-change notices in memory, inserting them
 * into a table as well when there is a database. A print needs SetReportOutput first; the path
 * stays set, so the next print replaces the same file unless it is changed. A notice enters the
 * ring before the insert is tried, so notifications() returns it even when the database refuses
 * it.
 */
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
  // The last-report fields change only after both steps succeed, so a failed print leaves those of
  // the one before.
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

std::vector<Notification> UIService::notifications() const {
  // Unrolls the ring: with 64 kept and oldest_ at 2, places 2 to 63 come first, then 0 and 1.
  // Until the ring is full oldest_ is 0 and the second range is empty.
  std::vector<Notification> out(notifications_.begin() + static_cast<std::ptrdiff_t>(oldest_), notifications_.end());
  out.insert(out.end(), notifications_.begin(), notifications_.begin() + static_cast<std::ptrdiff_t>(oldest_));
  return out;
}

void UIService::NotifyDataChanged(const std::string& table, const std::string& registrationSeq,
                                  const std::string& month, const std::string& keyName,
                                  const std::string& taxRegistrationNo, int32_t kjywrid) {
  if (notifications_.size() < kKeptNotifications) {
    notifications_.push_back({table, registrationSeq, month, keyName, taxRegistrationNo, kjywrid});
  } else {
    // Into the oldest one's place, its texts' storage kept.
    Notification& n = notifications_[oldest_];
    n.table = table;
    n.registrationSeq = registrationSeq;
    n.month = month;
    n.keyName = keyName;
    n.taxRegistrationNo = taxRegistrationNo;
    n.kjywrid = kjywrid;
    // Past the last place it wraps: 63 gives 0.
    oldest_ = (oldest_ + 1) % notifications_.size();
  }
  // The table is a record for the user; a database without it loses nothing,
  // so a failure is only logged.
  std::string error;
  static const std::string kInsert =
      "INSERT INTO SJBGTZ (BM, DJXH, YF, JZM, SWDJZH, KJYWRID, SJ) VALUES (?, ?, ?, ?, ?, ?, ?)";
  // Without a database the insert is skipped; the debugger is reached only through a running host.
  if (db_ && !db_->ExecCached(kInsert,
                              {table, registrationSeq, month, keyName, taxRegistrationNo, int64_t{kjywrid},
                               DateTimeText(Now())},
                              &error))
    if (RunningHost* host = RunningHost::Current()) host->services().debugger->ErrorA("SJBGTZ: " + error, "", 0);
}

}  // namespace kq::host
