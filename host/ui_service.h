// IUIService: the host's user interface as the services see it. Data-change
// notifications are appended to table SJBGTZ, the record of them all; only
// the latest kKeptNotifications stay in memory (for the tests), so that a
// generation of many summaries does not grow with them.
#pragma once

#include <string>
#include <vector>

#include "host/sqlite_db.h"
#include "kq/host/print_data_set.h"
#include "kq/host/ui_service.h"

namespace kq::host {

struct Notification {
  std::string table;
  std::string registrationSeq;
  std::string month;
  std::string keyName;
  std::string taxRegistrationNo;
  int32_t kjywrid = 0;
};

class UIService : public RefCounted<IUIService> {
 public:
  static constexpr size_t kKeptNotifications = 64;

  explicit UIService(Ref<SqliteDB> db) : db_(std::move(db)) {}

  void NotifyDataChanged(const std::string& table, const std::string& registrationSeq,
                         const std::string& month, const std::string& keyName,
                         const std::string& taxRegistrationNo, int32_t kjywrid) override;

  // 68: renders the report as a PDF file at the report output (below).
  [[nodiscard]] bool PrintReport(const std::string& reportFile, const std::string& layoutFile,
                                 const std::string& printerFile, int32_t option1, int32_t option2, uint32_t mainWindow,
                                 IPrintDataSet* data, INameValueList* params, std::string& error,
                                 INameValueList* extra) override;

  // Where the next report goes (a PDF file, replaced whole); none set: a
  // print is refused.
  void SetReportOutput(const std::string& path) { reportOutput_ = path; }
  const std::string& ReportOutput() const { return reportOutput_; }
  // The last report written: its pages, data set and parameters.
  int32_t LastReportPages() const { return lastReportPages_; }
  const Ref<IPrintDataSet>& LastReportData() const { return lastReportData_; }
  const Ref<INameValueList>& LastReportParams() const { return lastReportParams_; }

  // The latest notifications, oldest first.
  std::vector<Notification> notifications() const;
  void ClearNotifications() {
    notifications_.clear();
    oldest_ = 0;
  }

 private:
  Ref<SqliteDB> db_;
  // A ring of the latest ones once full: the oldest is at oldest_ and the
  // next one takes its place.
  std::vector<Notification> notifications_;
  size_t oldest_ = 0;
  std::string reportOutput_;
  int32_t lastReportPages_ = 0;
  Ref<IPrintDataSet> lastReportData_;
  Ref<INameValueList> lastReportParams_;
};

}  // namespace kq::host
