// Generation of a month's declarations from the saved settlement rows, and
// the two state changes around sending (lock and unlock).
#include "src/declare/clock.h"
#include "src/declare/declare_info.h"
#include "src/declare/declare_manager.h"
#include "src/declare/declare_step.h"
#include "kq/base/format.h"
#include "src/frame/operation.h"
#include "src/frame/progress.h"
#include "src/frame/services.h"
#include "src/records/settlement_store.h"

namespace kq {

namespace {

constexpr const char* kMsgLockedElsewhere = "申报失败。原因：申报表[%s]已被锁定，正在申报或已申报。";

// Changes the record and runs the step that stores it; a failed step puts
// the record back as it was, so it never shows a state that is not stored.
template <class Change, class Store>
Status ChangeAndStore(IJWRYNDSBDeclareInfo* info, Change&& change, Store&& store) {
  Ref<IJWRYNDSBDeclareInfo> before = MakeRef<TJWRYNDSBDeclareInfo>();
  before->AssignFrom(info);
  change();
  Status stored = store();
  if (!stored.ok()) info->AssignFrom(before.get());
  return stored;
}

}  // namespace

int32_t TJWRYNDSBDeclareManager::GenerateDeclareInfo(const std::string& sdyf, IProgressView* progress) {
  const std::string method = "TJWRYNDSBDeclareManager.GenerateDeclareInfo";
  return RunOperation(lastError_.get(), method, -1, [&]() -> int32_t {
    Ref<IProgressView> view = ProgressOrDefault(progress);
    view->BeginProgress("正在生成申报数据", 100, "进度");
    ProgressEnd end(view.get());
    view->SetPosition(10);
    Ref<IBBLBCodeDict> categories = BBLBDict();
    if (!Recorded(lastError_.get(), GenerateDeclareInfoByBBLB(sdyf, categories->AnnualCode()))) return -1;
    view->SetPosition(70);
    if (!Recorded(lastError_.get(), GenerateDeclareInfoByBBLB(sdyf, categories->OtherCode()))) return -1;
    return 0;
  });
}

Status TJWRYNDSBDeclareManager::GenerateDeclareInfoByBBLB(const std::string& sdyf, const std::string& bblb) {
  return RunStep("TJWRYNDSBDeclareManager.GenerateDeclareInfoByBBLB", [&]() -> Status {
    Ref<IJWRYNDSBDeclareInfos> cached;
    KQ_RETURN_IF_ERROR(CachedInfos(&cached));
    Ref<IJWRYNDSBDeclareInfo> info = cached->FindBySDYFBBLB(sdyf, bblb);
    if (!info) {
      KQ_RETURN_IF_ERROR(NewRecord(&info));
      info->SetBBLB(bblb);
      info->SetSDYF(sdyf);
      std::string serial;
      KQ_RETURN_IF_ERROR(NewWYSBH(info.get(), &serial));
      info->SetWYSBH(serial);
    }
    if (!info->CanDeclare()) return Status::Ok();  // declared or invalidated: left as it is

    // The totals and the row in one transaction; a row another process
    // locked meanwhile is left as it is.
    bool written = false;
    KQ_RETURN_IF_ERROR(ChangeAndStore(info.get(), [] {}, [&] {
      return StoreInfo(info.get(), true, &written, [&] { return ReadTotals(info.get()); });
    }));
    if (!written) ClearDeclareInfos();  // it showed a state that is no longer stored
    return Status::Ok();
  });
}

Status TJWRYNDSBDeclareManager::ReadTotals(IJWRYNDSBDeclareInfo* info) {
  MonthTotals totals;
  KQ_RETURN_IF_ERROR(StoreOutcome("TJWRYNDSBDeclareManager.GenerateDeclareInfoByBBLB",
                                  ReadMonthTotals(SettlementOf(info), &totals)));
  info->SetNSRC(totals.summaries);
  info->SetNSRS(totals.taxpayers);
  info->SetZFSRE(totals.income);
  info->SetYBTSE(totals.tax);
  info->SetSJYNSE(totals.tax);
  return Status::Ok();
}

Status TJWRYNDSBDeclareManager::LockSBB(IJWRYNDSBDeclareInfo* info, int32_t mode) {
  return RunStep("TJWRYNDSBDeclareManager.LockSBB", [&]() -> Status {
    bool written = false;
    Status locked = ChangeAndStore(
        info,
        [&] {
          info->SetSBBZ(2);
          info->SetSBSJ(NowDateTime());
          info->SetSBFS(0);
          if (mode == kNetDeclareMode) info->SetSBFKBZ(5);
          if (info->GetSBLX() == 0) {
            // Amendments keep the department they were declared under.
            Ref<IKjywrInfo> agent = Agent();
            const bool perDepartment = agent->DeclareMode() == 1 && agent->DepartmentChosen();
            info->SetBMBH(perDepartment ? agent->DepartmentCode() : "");
          }
        },
        [&]() -> Status {
          // What is sent is what the settlements hold now, read under the lock.
          Status s = StoreInfo(info, true, &written, [&] { return ReadTotals(info); });
          if (s.ok() && !written) return Status::Error(kErrBusiness, Format(kMsgLockedElsewhere, info->GetWYSBH().c_str()));
          return s;
        });
    if (locked.ok()) return locked;
    if (locked.code() == kErrBusiness) return Refused(locked.code(), locked.text());
    LogError(locked.text());
    return Refused(kErrCaught, TJWRYNDSBDeclareManager::kMsgLockFailed);
  });
}

Status TJWRYNDSBDeclareManager::CancelSBFKBZ(IJWRYNDSBDeclareInfo* info) {
  return RunStep("TJWRYNDSBDeclareManager.CancelSBFKBZ", [&] { return MarkNotSent(info, false); });
}

Status TJWRYNDSBDeclareManager::MarkNotSent(IJWRYNDSBDeclareInfo* info, bool onlyIfDeclarable) {
  bool written = false;
  return ChangeAndStore(
      info,
      [&] {
        info->SetSBFKBZ(0);
        info->SetSBBZ(1);
      },
      [&] { return StoreInfo(info, onlyIfDeclarable, &written, [] { return Status::Ok(); }); });
}

}  // namespace kq
