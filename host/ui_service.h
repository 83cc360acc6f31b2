// IUIService: the host's user interface as the services see it. Data-change
// notifications are kept in memory (for the command line and the tests) and
// appended to table SJBGTZ.
#pragma once

#include <string>
#include <vector>

#include "host/sqlite_db.h"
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
  explicit UIService(Ref<SqliteDB> db) : db_(std::move(db)) {}

  void NotifyDataChanged(const std::string& table, const std::string& registrationSeq,
                         const std::string& month, const std::string& keyName,
                         const std::string& taxRegistrationNo, int32_t kjywrid) override;

  const std::vector<Notification>& notifications() const { return notifications_; }
  void ClearNotifications() { notifications_.clear(); }

 private:
  Ref<SqliteDB> db_;
  std::vector<Notification> notifications_;
};

}  // namespace kq::host
