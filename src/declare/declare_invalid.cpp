/*
 * Withdraws a declaration in two separate stages. The first stores the request state on the
 * record, has the manager write the request file and sends it through the network service; a
 * failure after that first save goes through one shared helper that sets ZFBZ back. The second
 * retires the stored versions with a single UPDATE and saves a copy of the record as a new row
 * with a higher SBCS. The first stage does not call the second, and the second opens no
 * transaction itself.
 */
#include "src/declare/declare_invalid.h"

#include <filesystem>

#include "kq/base/format.h"
#include "kq/base/format_sql.h"
#include "src/declare/clock.h"
#include "src/declare/declare_steps.h"
#include "src/frame/log.h"
#include "src/frame/services.h"
#include "src/frame/sql_exec.h"

namespace kq {

namespace {

constexpr int32_t kErrUpdate = 2003004;
constexpr const char* kMsgUpdate = "更新申报反馈信息出错，请联系服务商。";
constexpr int32_t kErrRetire = 2003017;
constexpr int32_t kRequested = 2;
constexpr int32_t kRefused = 0;
constexpr int32_t kInvalidated = 3;

// Shared by the lookup of the XZCS 0 version and by the UPDATE, so both failures reach the caller
// with the same code and text.
Status RetireFailure(IJWRYNDSBDeclareInfo* info) {
  return Status::Error(kErrRetire, Format("作废所得月份[%s]的[%s]的更正申报数据出错，请联系服务商。",
                                          info->GetSDYF().c_str(), info->GetBBLB().c_str()));
}

// The request could not go out: the declaration stands, and the request
// can be made again.
Status RequestFailed(TJWRYNDSBDeclareManager& manager, IJWRYNDSBDeclareInfo* info, Status why) {
  info->SetZFBZ(kRefused);
  // A failed save is only logged, because the caller needs the reason the request failed.
  if (Status saved = SaveDeclaration(manager, info); !saved.ok())
    LogError("[TJWRYNDSBDeclareManager.InvalidDeclare]" + info->GetWYSBH() + "：" + saved.text());
  return why;
}

// The highest version number of the month and category, every row counted.
Status HighestSBCS(const std::string& method, IJWRYNDSBDeclareInfo* info, int32_t& sbcs) {
  // Invalidated rows count too, unlike in GetDeclareInfoByXZCS: SBCS is among the columns a row is
  // saved by, and a retired row still occupies its number.
  const std::string sql = FormatSQL("SELECT MAX(SBCS) FROM JWRYNDSBSBB WHERE KJYWRID=%d AND SDYF=%q AND BBLB=%q",
                                    {info->GetKJYWRID(), info->GetSDYF(), info->GetBBLB()});
  std::string error;
  Ref<IDBQuery> query = OpenQuery(sql, error);
  if (!query) {
    LogExecuteError(method, sql, error);
    return Status::Error(kErrDatabase, kMsgDatabase);
  }
  sbcs = query->Eof() ? 0 : query->Fields()->FieldByIndex(0)->AsInteger();
  return Status::Ok();
}

}  // namespace

Status InvalidDeclare(TJWRYNDSBDeclareManager& manager, IJWRYNDSBDeclareInfo* info, IErrorInfo* netOutcome,
                      IProgressView* view) {
  view->BeginProgress("正在作废，请稍等", 100, "进度");
  view->SetPosition(10);
  // State, time and batch are stored before anything is written or sent, so the row already holds
  // the batch that SendInvalidInfo puts in the request head. If this save fails, nothing goes out.
  info->SetZFBZ(kRequested);
  info->SetZFSJ(NowDateTime());
  info->SetZFPCH(BaseFuncs()->NewUniqueId());
  KQ_RETURN_IF_ERROR(SaveDeclaration(manager, info));
  view->SetPosition(30);
  std::string technicFile;
  if (Status made = manager.GenerateInvalidFile(info, technicFile); !made.ok())
    return RequestFailed(manager, info, made);
  view->PushRange(30, 100);
  // The status is kept until the range is popped, so a failed send closes the range as well.
  Status sent = SendInvalidInfo(manager, info, technicFile, netOutcome, view);
  view->PopRange();
  return sent;
}

Status SendInvalidInfo(TJWRYNDSBDeclareManager& manager, IJWRYNDSBDeclareInfo* info, const std::string& technicFile,
                       IErrorInfo* netOutcome, IProgressView* view) {
  Ref<INetService> net = NetService();
  Ref<INetRequest> request = net->NewRequest("6047");
  Ref<INetRequestHead> head = request->Head();
  head->SetSerial(info->GetWYSBH());
  head->SetFileName(std::filesystem::path(technicFile).filename().string());
  head->SetBatch(info->GetZFPCH());
  Ref<IBaseFuncs> base = BaseFuncs();
  std::string params;
  // For February 2024 the two values are 20240201 and 20240229.
  base->AddParam(params, "QSRQ", FormatDateTime("yyyymmdd", base->MonthStart(info->GetSDYF())));
  base->AddParam(params, "ZZRQ", FormatDateTime("yyyymmdd", base->MonthEnd(info->GetSDYF())));
  head->SetParams(params);
  Ref<INetAttachments> attachments = request->Attachments();
  Ref<INetAttachItem> item = attachments->NewItem();
  item->SetName(std::filesystem::path(technicFile).filename().string());
  item->SetPath(technicFile);
  attachments->Add(item.get());
  view->SetPosition(50);
  const int32_t result = net->Send(request.get());
  Ref<IErrorInfo> outcome = net->ErrorInfo();
  // Copied before the result is judged, so the caller gets the service's code and message after a
  // success too.
  netOutcome->Assign(outcome.get());
  view->SetPosition(100);
  if (IsNetSuccess(result)) return Status::Ok();
  return RequestFailed(manager, info, Status::Error(outcome->GetErrorCode(), outcome->GetErrorMessage()));
}

Status DoInvalidAmendDeclare(TJWRYNDSBDeclareManager& manager, IJWRYNDSBDeclareInfo* info, IProgressView* view) {
  const std::string method = "TJWRYNDSBDeclareManager.DoInvalidAmendDeclare";
  view->BeginProgress(Format("正在作废[%s]月份[%s]类别报表的数据", info->GetSDYF().c_str(), info->GetBBMC().c_str()),
                      100, "进度");
  Ref<IJWRYNDSBDeclareInfo> first;
  if (!manager.GetDeclareInfoByXZCS(info->GetSDYF(), info->GetBBLB(), 0, &first).ok() || !first)
    return RetireFailure(info);

  // Takes the XZCS 0 version and every amendment above it. Rows already at SBBZ 3 are left out and
  // so keep the SBFKXX they were retired with.
  const std::string sql =
      FormatSQL("UPDATE JWRYNDSBSBB SET SBBZ=%d, SBFKXX=:SBFKXX WHERE KJYWRID=%d AND SDYF=%q AND BBLB=%q and XZCS>=%d "
                "and SBBZ<>%d",
                {kInvalidated, Agent()->KJYWRID(), info->GetSDYF(), info->GetBBLB(), first->GetXZCS(), kInvalidated});
  Ref<IDBCommand> command = DB()->NewCommand(false);
  command->SetSQL(sql);
  command->Params()->ParamByName("SBFKXX", DBParamType::Text)->SetValue(info->GetSBFKXX());
  if (!command->Execute()) {
    LogExecuteError(method, sql, command->LastErrorText());
    return RetireFailure(info);
  }
  view->SetPosition(50);
  NotifyTableChanged("JWRYNDSBSBB", Period()->CurrentTaxMonth());

  // The fresh row is the newest version of the month, whichever version the
  // withdrawal answered.
  int32_t highest = 0;
  KQ_RETURN_IF_ERROR(HighestSBCS(method, info, highest));
  Ref<IJWRYNDSBDeclareInfo> fresh;
  if (!manager.NewRecord(&fresh).ok()) return Status::Error(kErrUpdate, kMsgUpdate);
  fresh->AssignFrom(info);
  // With stored versions 1, 2 and 3 and a record of version 2, highest is 3 and the fresh row gets
  // 4.
  fresh->SetSBCS(std::max(highest, info->GetSBCS()) + 1);
  fresh->SetZFBZ(-2);
  fresh->SetSBBZ(1);
  fresh->SetSBFKBZ(6);
  fresh->SetKKFKBZ(0);
  fresh->SetKKFKXX("");
  fresh->SetXZCS(0);
  fresh->SetSBLX(0);
  std::string serial;
  // The serial contains SBLX and SBCS, so it is made only after both are set; in the example above
  // it ends in "_0_04".
  KQ_RETURN_IF_ERROR(manager.NewWYSBH(fresh.get(), &serial));
  fresh->SetWYSBH(serial);
  if (!SaveDeclaration(manager, fresh.get()).ok()) return Status::Error(kErrUpdate, kMsgUpdate);
  view->SetPosition(100);
  return Status::Ok();
}

}  // namespace kq
