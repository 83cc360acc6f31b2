#include "src/declare/declare_amend.h"

#include <string>
#include <vector>

#include "kq/base/format_sql.h"
#include "kq/base/text.h"
#include "src/declare/declare_steps.h"
#include "src/frame/db_transaction.h"
#include "src/frame/services.h"

namespace kq {

namespace {

constexpr int32_t kErrUpdate = 2003004;
constexpr const char* kMsgUpdate = "更新申报反馈信息出错，请联系服务商。";
// The live settlement tables, always handled in this order.
const char* const kLiveTables[] = {"JWRYNDSBHZB", "JWRYNDSBMXB"};

std::string BackupOf(const std::string& table) { return table + "BG"; }

std::string Joined(const std::vector<std::string>& columns) {
  std::string list;
  for (const std::string& c : columns) list += (list.empty() ? "" : ", ") + c;
  return list;
}

// The month's rows of live table T become backup set n (an older set of the
// same number is discarded first).
Status BackUpTable(const std::string& method, const std::string& table, IJWRYNDSBDeclareInfo* info, int32_t n) {
  const std::string backup = BackupOf(table);
  KQ_RETURN_IF_ERROR(ExecuteStep(
      method, FormatSQL("DELETE FROM %s WHERE KJYWRID=%d AND SDYF=%q AND XZCS=%d AND BBLB=%q",
                        {backup, info->GetKJYWRID(), info->GetSDYF(), n, info->GetBBLB()})));
  std::vector<std::string> columns;
  KQ_RETURN_IF_ERROR(ColumnsOf(method, table, columns));
  const std::string list = Joined(columns);
  return ExecuteStep(method, FormatSQL("INSERT INTO %s(%s) SELECT %s, %d FROM %s WHERE KJYWRID=%d AND SDYF=%q AND "
                                       "BBLB=%q ",
                                       {backup, list + ", XZCS", list, n, table, info->GetKJYWRID(),
                                        info->GetSDYF(), info->GetBBLB()}));
}

// Backup set x replaces the month's rows of live table T and is removed.
Status RestoreTable(const std::string& method, const std::string& table, IJWRYNDSBDeclareInfo* info, int32_t x) {
  const std::string backup = BackupOf(table);
  KQ_RETURN_IF_ERROR(ExecuteStep(method, FormatSQL("DELETE FROM %s WHERE KJYWRID=%d AND SDYF=%q AND BBLB=%q",
                                                   {table, info->GetKJYWRID(), info->GetSDYF(), info->GetBBLB()})));
  std::vector<std::string> all, columns;
  KQ_RETURN_IF_ERROR(ColumnsOf(method, backup, all));
  for (const std::string& c : all)
    if (!SameText(c, "XZCS")) columns.push_back(c);
  const std::string list = Joined(columns);
  KQ_RETURN_IF_ERROR(ExecuteStep(
      method, FormatSQL("INSERT INTO %s(%s) SELECT %s FROM %s WHERE KJYWRID=%d AND SDYF=%q AND XZCS=%d AND BBLB=%q",
                        {table, list, list, backup, info->GetKJYWRID(), info->GetSDYF(), x, info->GetBBLB()})));
  return ExecuteStep(method, FormatSQL("DELETE FROM %s WHERE KJYWRID=%d AND SDYF=%q AND XZCS=%d AND BBLB=%q",
                                       {backup, info->GetKJYWRID(), info->GetSDYF(), x, info->GetBBLB()}));
}

void NotifySettlementTables(const std::string& month) {
  for (const char* table : kLiveTables) {
    NotifyTableChanged(BackupOf(table), month);
    NotifyTableChanged(table, month);
  }
}

}  // namespace

Status StartAmend(TJWRYNDSBDeclareManager& manager, IJWRYNDSBDeclareInfo* info, IProgressView* view) {
  const std::string method = "TJWRYNDSBDeclareManager.StartAmendDeclare";
  const int32_t n = info->GetXZCS() + 1;
  struct DropCache {
    TJWRYNDSBDeclareManager& m;
    ~DropCache() { m.ClearDeclareInfos(); }
  } dropCache{manager};
  DbTransaction tx(DB().get());
  view->BeginProgress("正在备份原有数据", 2, "进度");
  int32_t position = 0;
  for (const char* table : kLiveTables) {
    view->SetPosition(++position);
    KQ_RETURN_IF_ERROR(BackUpTable(method, table, info, n));
  }

  Ref<IJWRYNDSBDeclareInfo> amendment = manager.NewDeclareInfo();
  if (!amendment) return Status::Error(manager.LastError()->GetErrorCode(), manager.LastError()->GetErrorMessage());
  amendment->AssignFrom(info);
  amendment->SetSBBZ(1);
  amendment->SetSBFKBZ(0);
  amendment->SetZFBZ(-2);
  amendment->SetSBLX(1);
  amendment->SetSBCS(info->GetSBCS() + 1);
  amendment->SetKJYF(Period()->CurrentWithholdMonth());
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
  for (const char* table : kLiveTables) {
    view->SetPosition(++position);
    KQ_RETURN_IF_ERROR(RestoreTable(method, table, info, xzcs));
  }
  view->EndProgress();
  return Status::Ok();
}

Status RevokeAmend(TJWRYNDSBDeclareManager& manager, IJWRYNDSBDeclareInfo* info, IProgressView* view) {
  DbTransaction tx(DB().get());
  KQ_RETURN_IF_ERROR(DoRecoveryAmendDetailData(info, info->GetXZCS(), view));
  if (!manager.DelDeclareInfo(info)) {
    manager.ClearDeclareInfos();
    return Status::Error(kErrUpdate, kMsgUpdate);
  }
  tx.Commit();
  NotifySettlementTables(info->GetSDYF());
  return Status::Ok();
}

}  // namespace kq
