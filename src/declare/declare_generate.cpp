// Generation of a month's declarations from the saved settlement rows, and
// the two state changes around sending (lock and unlock).
#include "src/declare/clock.h"
#include "src/declare/declare_info.h"
#include "src/declare/db_fields.h"
#include "src/declare/declare_manager.h"
#include "kq/base/format_sql.h"
#include "src/frame/operation.h"
#include "src/frame/progress.h"
#include "src/frame/services.h"
#include "src/frame/sql_exec.h"

namespace kq {

namespace {

const char* kTotalsSql =
    "SELECT  count(DISTINCT HZID) AS NSRC, count(DISTINCT NSRID) AS NSRS, sum(SRE) AS SRE, sum(YBTSE) AS SJYNSE, "
    "sum(0) AS YBTSE FROM JWRYNDSBMXB t1 LEFT JOIN JWRYNDSBHZB t2 ON t1.HZID = t2.WYID WHERE t1.KJYWRID = %d AND "
    "t1.BBLB = %q AND t2.SDYF = %q";



// Changes the record and saves it; a failed save puts the record back as it
// was, so it never shows a state that is not stored.
template <class F>
bool ChangeAndSave(TJWRYNDSBDeclareManager& manager, IJWRYNDSBDeclareInfo* info, F&& change) {
  Ref<IJWRYNDSBDeclareInfo> before = MakeRef<TJWRYNDSBDeclareInfo>();
  before->AssignFrom(info);
  change();
  if (manager.SaveDeclareInfo(info) == 0) return true;
  info->AssignFrom(before.get());
  return false;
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
    if (!GenerateDeclareInfoByBBLB(sdyf, categories->AnnualCode())) return -1;
    view->SetPosition(70);
    if (!GenerateDeclareInfoByBBLB(sdyf, categories->OtherCode())) return -1;
    return 0;
  });
}

bool TJWRYNDSBDeclareManager::GenerateDeclareInfoByBBLB(const std::string& sdyf, const std::string& bblb) {
  const std::string method = "TJWRYNDSBDeclareManager.GenerateDeclareInfoByBBLB";
  return RunOperation(lastError_.get(), method, false, [&] {
    Ref<IJWRYNDSBDeclareInfo> info = GetDeclareInfos()->FindBySDYFBBLB(sdyf, bblb);
    if (!info) {
      info = NewDeclareInfo();
      if (!info) return false;
      info->SetBBLB(bblb);
      info->SetSDYF(sdyf);
      info->SetWYSBH(NewWYSBH(info.get()));
    }
    if (!info->CanDeclare()) return true;  // declared or invalidated: left as it is

    const std::string sql = FormatSQL(kTotalsSql, {Agent()->KJYWRID(), bblb, sdyf});
    std::string error;
    Ref<IDBQuery> query = OpenQuery(sql, error);
    if (!query) {
      StatementFailed(method, sql, error, kErrDatabase, kMsgDatabase);
      return false;
    }
    Ref<IDBFields> fields = query->Fields();
    const bool none = query->Eof() || fields->FieldByIndex(0)->IsNull();
    info->SetNSRC(none ? 0 : IntegerOf(fields.get(), "NSRC"));
    info->SetNSRS(none ? 0 : IntegerOf(fields.get(), "NSRS"));
    info->SetZFSRE(none ? Currency{} : AmountOf(fields.get(), "SRE"));
    info->SetYBTSE(none ? Currency{} : AmountOf(fields.get(), "SJYNSE"));
    info->SetSJYNSE(none ? Currency{} : AmountOf(fields.get(), "SJYNSE"));
    query.reset();
    return SaveDeclareInfo(info.get()) == 0;
  });
}

bool TJWRYNDSBDeclareManager::LockSBB(IJWRYNDSBDeclareInfo* info, int32_t mode) {
  return ChangeAndSave(*this, info, [&] {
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
  });
}

bool TJWRYNDSBDeclareManager::CancelSBFKBZ(IJWRYNDSBDeclareInfo* info) {
  return ChangeAndSave(*this, info, [&] {
    info->SetSBFKBZ(0);
    info->SetSBBZ(1);
  });
}

}  // namespace kq
