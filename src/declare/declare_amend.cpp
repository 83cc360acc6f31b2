/*
 * Opens and revokes amendments. StartAmend copies the settlement tables into a numbered backup set
 * and stores a new declaration row carrying that number; RevokeAmend reads the number from the
 * row, restores the set and deletes the row. Both commit only after their last database step and
 * announce changed tables after the commit.
 */
#include "src/declare/declare_amend.h"

#include <string>

#include "src/declare/declare_step.h"
#include "src/declare/declare_steps.h"
#include "src/frame/db_transaction.h"
#include "src/frame/services.h"
#include "src/records/settlement_store.h"

namespace kq {

namespace {

constexpr int32_t kErrUpdate = 2003004;
constexpr const char* kMsgUpdate = "更新申报反馈信息出错，请联系服务商。";

// The record's own month and category of its agent.
SettlementMonth BackedUpMonth(IJWRYNDSBDeclareInfo* info) {
  return {info->GetKJYWRID(), info->GetSDYF(), info->GetBBLB()};
}

// Announces the backup and the live table of each pair, since both starting and revoking touch the
// backup set.
void NotifySettlementTables(const std::string& month) {
  for (SettlementTable table : kSettlementTables) {
    NotifyTableChanged(BackupTableName(table), month);
    NotifyTableChanged(TableName(table), month);
  }
}

}  // namespace

Status StartAmend(TJWRYNDSBDeclareManager& manager, IJWRYNDSBDeclareInfo* info, IProgressView* view) {
  const std::string method = "TJWRYNDSBDeclareManager.StartAmendDeclare";
  const int32_t n = info->GetXZCS() + 1;
  // Clears the cached list on every way out, success included. Declared before tx, it is destroyed
  // after it, so the cache is dropped once the transaction has ended.
  struct DropCache {
    TJWRYNDSBDeclareManager& m;
    ~DropCache() { m.ClearDeclareInfos(); }
  } dropCache{manager};
  DbTransaction tx(DB().get());
  view->BeginProgress("正在备份原有数据", 2, "进度");
  int32_t position = 0;
  for (SettlementTable table : kSettlementTables) {
    view->SetPosition(++position);
    KQ_RETURN_IF_ERROR(StoreOutcome(method, BackUpMonth(table, BackedUpMonth(info), n)));
  }

  Ref<IJWRYNDSBDeclareInfo> amendment;
  KQ_RETURN_IF_ERROR(manager.NewRecord(&amendment));
  // Copies the whole record first; the setters below then replace what differs, so they must stay
  // after it.
  amendment->AssignFrom(info);
  // With SBBZ 1, SBFKBZ 0 and SBLX 1 the new row can be declared and revoked, but not amended
  // again yet.
  amendment->SetSBBZ(1);
  amendment->SetSBFKBZ(0);
  amendment->SetZFBZ(-2);
  amendment->SetSBLX(1);
  amendment->SetSBCS(info->GetSBCS() + 1);
  amendment->SetKJYF(Period()->CurrentWithholdMonth());
  // The number of the set just written: from a record with XZCS 0 the amendment gets 1, which
  // RevokeAmend later restores.
  amendment->SetXZCS(n);
  std::string serial;
  KQ_RETURN_IF_ERROR(manager.NewWYSBH(amendment.get(), &serial));
  amendment->SetWYSBH(serial);
  if (!SaveDeclaration(manager, amendment.get()).ok()) return Status::Error(kErrUpdate, kMsgUpdate);
  view->EndProgress();
  tx.Commit();
  NotifySettlementTables(info->GetSDYF());
  return Status::Ok();
}

Status DoRecoveryAmendDetailData(IJWRYNDSBDeclareInfo* info, int32_t xzcs, IProgressView* view) {
  const std::string method = "TJWRYNDSBDeclareManager.DoRecoveryAmendDetailData";
  view->BeginProgress("正在恢复原有数据", 2, "进度");
  int32_t position = 0;
  for (SettlementTable table : kSettlementTables) {
    view->SetPosition(++position);
    KQ_RETURN_IF_ERROR(StoreOutcome(method, RestoreMonth(table, BackedUpMonth(info), xzcs)));
  }
  view->EndProgress();
  return Status::Ok();
}

Status RevokeAmend(TJWRYNDSBDeclareManager& manager, IJWRYNDSBDeclareInfo* info, IProgressView* view) {
  DbTransaction tx(DB().get());
  KQ_RETURN_IF_ERROR(DoRecoveryAmendDetailData(info, info->GetXZCS(), view));
  // Returning without Commit gives up the restored rows too, so the tables and the declaration row
  // stay in step.
  if (!manager.DelDeclareInfo(info)) {
    manager.ClearDeclareInfos();
    return Status::Error(kErrUpdate, kMsgUpdate);
  }
  tx.Commit();
  NotifySettlementTables(info->GetSDYF());
  return Status::Ok();
}

}  // namespace kq
