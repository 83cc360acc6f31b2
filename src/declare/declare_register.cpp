// The register of declarations in JWRYNDSBSBB: new records and serials,
// loading with filters, saving and deleting, and the cached list.
#include <chrono>
#include <cstdlib>
#include <thread>

#include "src/declare/clock.h"
#include "src/declare/declare_info.h"
#include "src/declare/declare_manager.h"
#include "kq/base/format.h"
#include "kq/base/format_sql.h"
#include "src/frame/log.h"
#include "src/frame/operation.h"
#include "src/frame/services.h"
#include "src/frame/sql_exec.h"

namespace kq {

namespace {

constexpr int32_t kErrLoad = 2000020;
constexpr int32_t kErrExists = 2000021;
constexpr int32_t kErrSave = 2000022;
constexpr int32_t kErrDelete = 2000023;
constexpr const char* kMsgLoad = "加载申报反馈信息失败！";
constexpr const char* kMsgExists = "查询申报反馈信息出错！";
constexpr const char* kMsgSave = "保存申报反馈信息出错！";
constexpr const char* kMsgDelete = "删除申报反馈信息出错！";
constexpr int32_t kInvalidated = 3;

const char* kInsertSql =
    "INSERT INTO JWRYNDSBSBB(KJYF,WYSBH,SBFKSJ,SBSJ,SBBZ,SBFKBZ,KKFKBZ,SBFS,KKFS,SJYNSE,SJYJSE,WJSE,ZFSRE,YBTSE,"
    "NSRS,NSRC,SBFKXX,KKFKXX,MD5BM,XZCS,BMBH,FKFS,ZFBZ,ZFSJ,ZFPCH,ZFFKXX,KJYWRID,SDYF,BBLB,SBLX,SBCS)VALUES(%q,%q,"
    "%q,%q,%d,%d,%d,%d,%d,%f,%f,%f,%f,%f,%d,%d,:SBFKXX,:KKFKXX,:MD5BM,%d,%q,%d,%d,%q,%q,%q,%d,%q,%q,%d,%d)";
const char* kUpdateSql =
    "UPDATE JWRYNDSBSBB SET KJYF=%q,WYSBH=%q,SBFKSJ=%q,SBSJ=%q,SBBZ=%d,SBFKBZ=%d,KKFKBZ=%d,SBFS=%d,KKFS=%d,"
    "SJYNSE=%f,SJYJSE=%f,WJSE=%f,ZFSRE=%f,YBTSE=%f,NSRS=%d,NSRC=%d,SBFKXX=:SBFKXX,KKFKXX=:KKFKXX,MD5BM=:MD5BM,"
    "XZCS=%d,BMBH=%q,FKFS=%d,ZFBZ=%d,ZFSJ=%q,ZFPCH=%q,ZFFKXX=%q WHERE KJYWRID=%d AND SDYF=%q AND BBLB=%q AND "
    "SBLX=%d AND SBCS=%d";

// Copies the query's current row into the record: every column the record
// has as a property, by its text; null columns leave the field as it is.
void FillFromRow(IJWRYNDSBDeclareInfo* info, IDBQuery* query) {
  Ref<IDBFieldDefs> defs = query->FieldDefs();
  Ref<IDBFields> fields = query->Fields();
  for (int32_t i = 0; i < defs->Count(); ++i) {
    const std::string name = defs->Item(i)->Name();
    if (!info->HasProp(name)) continue;
    Ref<IDBField> field = fields->FieldByIndex(i);
    if (field->IsNull()) continue;
    info->SetPropTextByName(name, field->AsString());
  }
}

// The values of the insert or update statement, in its column order.
std::string SaveStatement(const char* tmpl, IJWRYNDSBDeclareInfo* info, const std::string& kjyf) {
  return FormatSQL(tmpl, {kjyf, info->GetWYSBH(), DateTimeColumn(info->GetSBFKSJ()), DateTimeColumn(info->GetSBSJ()),
                          info->GetSBBZ(), info->GetSBFKBZ(), info->GetKKFKBZ(), info->GetSBFS(), info->GetKKFS(),
                          info->GetSJYNSE(), info->GetSJYJSE(), info->GetWJSE(), info->GetZFSRE(), info->GetYBTSE(),
                          info->GetNSRS(), info->GetNSRC(), info->GetXZCS(), info->GetBMBH(), info->GetFKFS(),
                          info->GetZFBZ(), DateTimeColumn(info->GetZFSJ()), info->GetZFPCH(), info->GetZFFKXX(),
                          info->GetKJYWRID(), info->GetSDYF(), info->GetBBLB(), info->GetSBLX(), info->GetSBCS()});
}

}  // namespace

Ref<IJWRYNDSBDeclareInfo> TJWRYNDSBDeclareManager::NewDeclareInfo() {
  const std::string method = "TJWRYNDSBDeclareManager.NewDeclareInfo";
  return RunOperation(lastError_.get(), method, Ref<IJWRYNDSBDeclareInfo>(), [&] {
    Ref<IJWRYNDSBDeclareInfo> info = MakeRef<TJWRYNDSBDeclareInfo>();
    Ref<IPeriodVars> period = Period();
    info->SetKJYWRID(Agent()->KJYWRID());
    info->SetSDYF(period->CurrentTaxMonth());
    info->SetKJYF(period->CurrentWithholdMonth());
    info->SetSBLX(0);
    info->SetBBLB(BBLBDict()->AnnualCode());
    info->SetZFBZ(-2);
    info->SetSBCS(1);
    info->SetWYSBH(NewWYSBH(info.get()));
    return info;
  });
}

std::string TJWRYNDSBDeclareManager::NewWYSBH(IJWRYNDSBDeclareInfo* info) {
  const char* prefix = info->GetBBLB() == BBLBDict()->AnnualCode() ? "SB0604" : "SB0605";
  const std::string serial = Format("%s_%s_%s_%d_%02d", prefix, Agent()->NSRSBH().c_str(),
                                    FreshTimeStamp17().c_str(), info->GetSBLX(), info->GetSBCS());
  // The next serial's time part differs from this one's.
  std::this_thread::sleep_for(std::chrono::milliseconds(1));
  return serial;
}

Ref<IJWRYNDSBDeclareInfos> TJWRYNDSBDeclareManager::GetDeclareInfos() {
  if (!declareInfos_) {
    Ref<IJWRYNDSBDeclareInfos> infos = NewDeclareInfos();
    if (LoadObjects(infos, true, "", "", -1, -1, -1, "") != 0) {
      declareInfos_.reset();
      throw Error(kMsgLoad);
    }
    declareInfos_ = infos;
  }
  return declareInfos_;
}

int32_t TJWRYNDSBDeclareManager::LoadObjects(Ref<IJWRYNDSBDeclareInfos>& infos, bool latestOnly,
                                             const std::string& sdyf, const std::string& bblb, int32_t sbbz,
                                             int32_t sblx, int32_t sbcs, const std::string& /*reserved*/) {
  const std::string method = "TJWRYNDSBDeclareManager.LoadObjects";
  return RunOperation(lastError_.get(), method, -1, [&]() -> int32_t {
    if (infos) infos->Clear();
    else infos = NewDeclareInfos();

    std::string filter;
    if (!sdyf.empty()) filter += FormatSQL(" AND SDYF=%q", {sdyf});
    if (!bblb.empty()) filter += FormatSQL(" AND BBLB=%q", {bblb});
    if (sblx >= 0) filter += FormatSQL(" AND SBLX=%d", {sblx});
    if (sbbz >= 0) filter += FormatSQL(" AND SBBZ=%d", {sbbz});
    else filter += FormatSQL(" AND SBBZ<>%d", {kInvalidated});
    if (latestOnly)
      filter += FormatSQL(
          " AND SBCS=(SELECT MAX(SBCS) FROM JWRYNDSBSBB z2 WHERE z1.KJYWRID=z2.KJYWRID AND z1.SDYF=z2.SDYF AND "
          "z1.BBLB=z2.BBLB AND z2.SBBZ<>%d GROUP BY z2.KJYWRID,z2.SDYF,z2.BBLB)",
          {kInvalidated});
    else if (sbcs >= 0)
      filter += FormatSQL(" AND SBCS=%d", {sbcs});
    const std::string sql =
        FormatSQL("SELECT * FROM JWRYNDSBSBB z1 WHERE KJYWRID=%d %s ", {Agent()->KJYWRID(), filter}) +
        " ORDER BY SDYF DESC, BBLB";

    std::string error;
    Ref<IDBQuery> query = OpenQuery(sql, error);
    if (!query) {
      StatementFailed(method, sql, error, kErrLoad, kMsgLoad + sql);
      return -1;
    }
    for (; !query->Eof(); query->Next()) {
      Ref<IJWRYNDSBDeclareInfo> info = NewDeclareInfo();
      if (!info) return -1;
      FillFromRow(info.get(), query.get());
      if (info->GetSBLX() == 1) {
        // An amendment owes the difference to the version it amends.
        bool failed = false;
        Ref<IJWRYNDSBDeclareInfo> previous =
            GetDeclareInfoByXZCS(info->GetSDYF(), info->GetBBLB(), std::abs(info->GetXZCS() - 1), &failed);
        if (failed) return -1;
        if (previous)
          info->SetYBTSE(info->GetSJYNSE() - previous->GetSJYNSE());
        else
          LogError(Format("[%s]修正申报[%s]的上一版本不存在，应补退税额保持原值。", method.c_str(),
                          info->GetWYSBH().c_str()));
      }
      infos->Add(info.get());
    }
    return 0;
  });
}

Ref<IJWRYNDSBDeclareInfo> TJWRYNDSBDeclareManager::GetDeclareInfoByXZCS(const std::string& sdyf,
                                                                        const std::string& bblb, int32_t xzcs,
                                                                        bool* failed) {
  const std::string method = "TJWRYNDSBDeclareManager.GetDeclareInfoByXZCS";
  return RunOperation(lastError_.get(), method, Ref<IJWRYNDSBDeclareInfo>(), [&]() -> Ref<IJWRYNDSBDeclareInfo> {
    const std::string sql = FormatSQL(
        "SELECT * FROM JWRYNDSBSBB WHERE KJYWRID=%d and SDYF=%q AND BBLB=%q AND XZCS=%d and SBBZ<>%d Order By SBCS "
        "DESC",
        {Agent()->KJYWRID(), sdyf, bblb, xzcs, kInvalidated});
    std::string error;
    Ref<IDBQuery> query = OpenQuery(sql, error);
    if (!query) {
      StatementFailed(method, sql, error, kErrLoad, kMsgLoad);
      if (failed) *failed = true;
      return {};
    }
    if (query->Eof()) return {};
    Ref<IJWRYNDSBDeclareInfo> info = MakeRef<TJWRYNDSBDeclareInfo>();
    FillFromRow(info.get(), query.get());
    return info;
  });
}

int32_t TJWRYNDSBDeclareManager::SaveDeclareInfo(IJWRYNDSBDeclareInfo* info) {
  const std::string method = "TJWRYNDSBDeclareManager.SaveDeclareInfo";
  return RunOperation(lastError_.get(), method, -1, [&]() -> int32_t {
    const std::string existsSql =
        FormatSQL("SELECT 1 FROM JWRYNDSBSBB WHERE KJYWRID=%d AND SDYF=%q AND BBLB=%q AND SBLX=%d AND SBCS=%d",
                  {Agent()->KJYWRID(), info->GetSDYF(), info->GetBBLB(), info->GetSBLX(), info->GetSBCS()});
    std::string error;
    Ref<IDBQuery> exists = OpenQuery(existsSql, error);
    if (!exists) {
      StatementFailed(method, existsSql, error, kErrExists, kMsgExists);
      return -1;
    }
    const bool update = !exists->Eof();
    exists.reset();

    Ref<IDBMechanism> db = DB();
    const bool ownTransaction = !db->InTransaction();
    if (ownTransaction && !db->BeginTrans()) {
      (void)Fail(kErrSave, kMsgSave);
      return -1;
    }

    // The row itself, then the cache; a raised error rolls our transaction back.
    bool saved = false;
    try {
      const std::string kjyf = Period()->CurrentWithholdMonth();
      const std::string sql = SaveStatement(update ? kUpdateSql : kInsertSql, info, kjyf);
      Ref<IDBCommand> command = db->NewCommand(false);
      command->SetSQL(sql);
      Ref<IDBParams> params = command->Params();
      params->ParamByName("SBFKXX", DBParamType::Text)->SetValue(info->GetSBFKXX());
      params->ParamByName("KKFKXX", DBParamType::Text)->SetValue(info->GetKKFKXX());
      params->ParamByName("MD5BM", DBParamType::Text)->SetValue(info->GetMD5BM());
      if (command->Execute()) {
        info->SetKJYF(kjyf);
        KeepInCache(info);
        saved = true;
      } else {
        StatementFailed(method, sql, command->LastErrorText(), kErrSave, kMsgSave);
      }
    } catch (...) {
      if (ownTransaction) (void)db->Rollback();
      throw;
    }
    if (!ownTransaction) return saved ? 0 : -1;
    if (!saved) {
      (void)db->Rollback();
      return -1;
    }
    if (!db->Commit()) {
      (void)db->Rollback();
      ClearDeclareInfos();  // it holds what was not stored
      (void)Fail(kErrSave, kMsgSave);
      return -1;
    }
    NotifyChanged(info->GetSDYF());
    return 0;
  });
}

void TJWRYNDSBDeclareManager::KeepInCache(IJWRYNDSBDeclareInfo* info) {
  Ref<IJWRYNDSBDeclareInfos> infos = GetDeclareInfos();
  const int32_t index = infos->IndexOfSDYFBBLB(info->GetSDYF(), info->GetBBLB());
  if (index >= 0) infos->SetInfo(index, info);
  else infos->Add(info);
}

bool TJWRYNDSBDeclareManager::DelDeclareInfo(IJWRYNDSBDeclareInfo* info) {
  const std::string method = "TJWRYNDSBDeclareManager.DelDeclareInfo";
  return RunOperation(lastError_.get(), method, false, [&] {
    Ref<IDBMechanism> db = DB();
    if (!db->BeginTrans()) return Fail(kErrDelete, kMsgDelete);
    const std::string sql = FormatSQL("DELETE FROM JWRYNDSBSBB WHERE KJYWRID=%d AND SDYF=%q AND BBLB=%q AND SBCS=%d",
                                      {info->GetKJYWRID(), info->GetSDYF(), info->GetBBLB(), info->GetSBCS()});
    std::string error;
    if (!ExecuteSQL(sql, error)) {
      StatementFailed(method, sql, error, kErrDelete, kMsgDelete);
      (void)db->Rollback();
      return false;
    }
    ClearDeclareInfos();
    if (!db->Commit()) {
      (void)db->Rollback();
      return Fail(kErrDelete, kMsgDelete);
    }
    NotifyChanged(Period()->CurrentTaxMonth());
    return true;
  });
}

}  // namespace kq
