// IUIService: the host's user interface as the services see it. Data-change
// notifications are appended to table SJBGTZ, the record of them all; only
// the latest kKeptNotifications stay in memory (for the tests), so that a
// generation of many summaries does not grow with them.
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
  static constexpr size_t kKeptNotifications = 64;

  explicit UIService(Ref<SqliteDB> db) : db_(std::move(db)) {}

  void NotifyDataChanged(const std::string& table, const std::string& registrationSeq,
                         const std::string& month, const std::string& keyName,
                         const std::string& taxRegistrationNo, int32_t kjywrid) override;

  // The latest notifications, oldest first.
  const std::vector<Notification>& notifications() const { return notifications_; }
  void ClearNotifications() { notifications_.clear(); }

 private:
  Ref<SqliteDB> db_;
  std::vector<Notification> notifications_;
};

}  // namespace kq::host
