#include "host/ui_service.h"

#include "host/calendar.h"
#include "host/host.h"

namespace kq::host {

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
