// The register of declarations in JWRYNDSBSBB: new records and serials,
// loading with filters, saving and deleting, and the cached list.
#include <chrono>
#include <cstdlib>
#include <thread>

#include "src/declare/clock.h"
#include "src/declare/declare_info.h"
#include "src/declare/declare_manager.h"
#include "src/declare/declare_step.h"
#include "kq/base/format.h"
#include "kq/base/format_sql.h"
#include "src/frame/log.h"
#include "src/frame/operation.h"
#include "src/frame/services.h"
#include "src/frame/sql_exec.h"

namespace kq {

namespace {

// The codes pair with the messages below by kind of statement: load, existence check, save,
// delete.
constexpr int32_t kErrLoad = 2000020;
constexpr int32_t kErrExists = 2000021;
constexpr int32_t kErrSave = 2000022;
constexpr int32_t kErrDelete = 2000023;
constexpr const char* kMsgLoad = "加载申报反馈信息失败！";
constexpr const char* kMsgExists = "查询申报反馈信息出错！";
constexpr const char* kMsgSave = "保存申报反馈信息出错！";
constexpr const char* kMsgDelete = "删除申报反馈信息出错！";
// The SBBZ of a retired version. Such rows are left out by the newest-version subquery, by
// GetDeclareInfoByXZCS and by a load that names no SBBZ.
constexpr int32_t kInvalidated = 3;

// KJYWRID, SDYF, BBLB, SBLX and SBCS stand last to match the WHERE of the update, so SaveStatement
// can fill both templates from one value list. A column moved here must move in the update and in
// that list too. The three names with a colon take nothing from the list; WriteRow binds them.
const char* kInsertSql =
    "INSERT INTO JWRYNDSBSBB(KJYF,WYSBH,SBFKSJ,SBSJ,SBBZ,SBFKBZ,KKFKBZ,SBFS,KKFS,SJYNSE,SJYJSE,WJSE,ZFSRE,YBTSE,"
    "NSRS,NSRC,SBFKXX,KKFKXX,MD5BM,XZCS,BMBH,FKFS,ZFBZ,ZFSJ,ZFPCH,ZFFKXX,KJYWRID,SDYF,BBLB,SBLX,SBCS)VALUES(%q,%q,"
    "%q,%q,%d,%d,%d,%d,%d,%f,%f,%f,%f,%f,%d,%d,:SBFKXX,:KKFKXX,:MD5BM,%d,%q,%d,%d,%q,%q,%q,%d,%q,%q,%d,%d)";
// The WHERE names the same five columns as the existence check in StoreInfo. None of them is in
// the SET part, so an update cannot move a row to another version.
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
    // The queries select every column, so one without a matching property is passed over instead
    // of failing the load.
    if (!info->HasProp(name)) continue;
    Ref<IDBField> field = fields->FieldByIndex(i);
    // What a null column leaves behind depends on the caller: LoadInfos starts from the values of
    // NewRecord, GetDeclareInfoByXZCS from a bare record of zeros and empty texts.
    if (field->IsNull()) continue;
    info->SetPropTextByName(name, field->AsString());
  }
}

// The condition that makes the update of a lock change a row only while it
// is declarable (SBBZ 0 or 1), and the count of rows it changed.
const char* kStillDeclarable = " AND SBBZ IN (0,1)";
// In SQLite, changes() reports the latest INSERT, UPDATE or DELETE of the same connection, so it
// has to be read straight after the update, before another write.
const char* kChangedRowsSql = "SELECT changes()";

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
  return RunOperation(lastError_.get(), method, Ref<IJWRYNDSBDeclareInfo>(), [&]() -> Ref<IJWRYNDSBDeclareInfo> {
    Ref<IJWRYNDSBDeclareInfo> info;
    // A failure is recorded in lastError_ and the caller gets a null reference.
    if (!Recorded(lastError_.get(), NewRecord(&info))) return {};
    return info;
  });
}

// The category, SBLX and SBCS are set before the serial is asked for, because NewWYSBH builds it
// from them. *made is assigned only once the serial exists, so a failure leaves the caller's
// reference untouched. Nothing is stored here.
Status TJWRYNDSBDeclareManager::NewRecord(Ref<IJWRYNDSBDeclareInfo>* made) {
  Ref<IJWRYNDSBDeclareInfo> info = MakeRef<TJWRYNDSBDeclareInfo>();
  Ref<IPeriodVars> period = Period();
  info->SetKJYWRID(Agent()->KJYWRID());
  info->SetSDYF(period->CurrentTaxMonth());
  info->SetKJYF(period->CurrentWithholdMonth());
  info->SetSBLX(0);
  info->SetBBLB(BBLBDict()->AnnualCode());
  info->SetZFBZ(-2);
  info->SetSBCS(1);
  std::string serial;
  KQ_RETURN_IF_ERROR(NewWYSBH(info.get(), &serial));
  info->SetWYSBH(serial);
  *made = info;
  return Status::Ok();
}

Status TJWRYNDSBDeclareManager::NewWYSBH(IJWRYNDSBDeclareInfo* info, std::string* serial) {
  return RunStep("TJWRYNDSBDeclareManager.NewWYSBH", [&] {
    // Every category other than the annual one gets "SB0605". The record NewRecord prepares ends
    // in "_0_01", an SBLX 1 record with SBCS 2 in "_1_02"; an SBCS above 99 simply takes more
    // digits.
    const char* prefix = info->GetBBLB() == BBLBDict()->AnnualCode() ? "SB0604" : "SB0605";
    *serial = Format("%s_%s_%s_%d_%02d", prefix, Agent()->NSRSBH().c_str(), FreshTimeStamp17().c_str(),
                     info->GetSBLX(), info->GetSBCS());
    // The next serial's time part differs from this one's.
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return Status::Ok();
  });
}

Ref<IJWRYNDSBDeclareInfos> TJWRYNDSBDeclareManager::GetDeclareInfos() {
  const std::string method = "TJWRYNDSBDeclareManager.GetDeclareInfos";
  return RunOperation(lastError_.get(), method, Ref<IJWRYNDSBDeclareInfos>(), [&]() -> Ref<IJWRYNDSBDeclareInfos> {
    Ref<IJWRYNDSBDeclareInfos> infos;
    if (!Recorded(lastError_.get(), CachedInfos(&infos))) return {};
    return infos;
  });
}

Status TJWRYNDSBDeclareManager::CachedInfos(Ref<IJWRYNDSBDeclareInfos>* infos) {
  // The list itself is handed out, not a copy, so callers share one object until the cache is
  // dropped.
  if (declareInfos_) {
    *infos = declareInfos_;
    return Status::Ok();
  }
  // Loads the newest version that is not invalidated for each month and category, which is why
  // AfterCommit can look an entry up by those two alone.
  Ref<IJWRYNDSBDeclareInfos> loaded = NewDeclareInfos();
  if (!LoadInfos(loaded.get(), true, "", "", -1, -1, -1).ok()) return Refused(kErrLoad, kMsgLoad);
  if (!DB()->InTransaction()) declareInfos_ = loaded;
  *infos = loaded;
  return Status::Ok();
}

int32_t TJWRYNDSBDeclareManager::LoadObjects(Ref<IJWRYNDSBDeclareInfos>& infos, bool latestOnly,
                                             const std::string& sdyf, const std::string& bblb, int32_t sbbz,
                                             int32_t sblx, int32_t sbcs, const std::string& /*reserved*/) {
  const std::string method = "TJWRYNDSBDeclareManager.LoadObjects";
  return RunOperation(lastError_.get(), method, -1, [&]() -> int32_t {
    // A list the caller brings is emptied and reused, otherwise a new one is put into the caller's
    // reference. If the load fails midway, the rows added so far stay in it.
    if (infos) infos->Clear();
    else infos = NewDeclareInfos();
    return Recorded(lastError_.get(), LoadInfos(infos.get(), latestOnly, sdyf, bblb, sbbz, sblx, sbcs)) ? 0 : -1;
  });
}

Status TJWRYNDSBDeclareManager::LoadInfos(IJWRYNDSBDeclareInfos* infos, bool latestOnly, const std::string& sdyf,
                                          const std::string& bblb, int32_t sbbz, int32_t sblx, int32_t sbcs) {
  const std::string method = "TJWRYNDSBDeclareManager.LoadObjects";
  // Empty texts and negative numbers mean no filter, with one exception: a negative sbbz still
  // excludes invalidated rows. An sbbz of 3 is the way to ask for those.
  std::string filter;
  if (!sdyf.empty()) filter += FormatSQL(" AND SDYF=%q", {sdyf});
  if (!bblb.empty()) filter += FormatSQL(" AND BBLB=%q", {bblb});
  if (sblx >= 0) filter += FormatSQL(" AND SBLX=%d", {sblx});
  if (sbbz >= 0) filter += FormatSQL(" AND SBBZ=%d", {sbbz});
  else filter += FormatSQL(" AND SBBZ<>%d", {kInvalidated});
  // With versions 1 (SBBZ 3), 2 (SBBZ 2) and 3 (SBBZ 3) the subquery gives 2, since only version 2
  // is not invalidated. The other filters apply beside it: asking for SBBZ 1 here drops the month
  // and does not fall back to an older version. With latestOnly set, sbcs is ignored.
  if (latestOnly)
    filter += FormatSQL(
        " AND SBCS=(SELECT MAX(SBCS) FROM JWRYNDSBSBB z2 WHERE z1.KJYWRID=z2.KJYWRID AND z1.SDYF=z2.SDYF AND "
        "z1.BBLB=z2.BBLB AND z2.SBBZ<>%d GROUP BY z2.KJYWRID,z2.SDYF,z2.BBLB)",
        {kInvalidated});
  else if (sbcs >= 0)
    filter += FormatSQL(" AND SBCS=%d", {sbcs});
  // The filter is finished SQL whose values were already formatted above, so it goes in through %s
  // and not as a %q value.
  const std::string sql =
      FormatSQL("SELECT * FROM JWRYNDSBSBB z1 WHERE KJYWRID=%d %s ", {Agent()->KJYWRID(), filter}) +
      " ORDER BY SDYF DESC, BBLB";

  std::string error;
  Ref<IDBQuery> query = OpenQuery(sql, error);
  if (!query) return StatementFailed(method, sql, error, kErrLoad, kMsgLoad + sql);
  for (; !query->Eof(); query->Next()) {
    Ref<IJWRYNDSBDeclareInfo> info;
    // Each row begins as a full new record, so it also costs the pause in NewWYSBH; the serial
    // made there is replaced by the stored WYSBH unless that column is null.
    KQ_RETURN_IF_ERROR(NewRecord(&info));
    FillFromRow(info.get(), query.get());
    if (info->GetSBLX() == 1) {
      // An amendment owes the difference to the version it amends.
      Ref<IJWRYNDSBDeclareInfo> previous;
      // XZCS 3 is compared with the newest XZCS 2 version that is not invalidated. With SJYNSE
      // 1200 now and 1000 before, YBTSE becomes 200; with 900 now it becomes -100. Only the record
      // in memory changes, not the row. A failed lookup ends the whole load, while a missing
      // version is logged and the stored YBTSE kept.
      KQ_RETURN_IF_ERROR(
          GetDeclareInfoByXZCS(info->GetSDYF(), info->GetBBLB(), std::abs(info->GetXZCS() - 1), &previous));
      if (previous)
        info->SetYBTSE(info->GetSJYNSE() - previous->GetSJYNSE());
      else
        LogError(Format("[%s]修正申报[%s]的上一版本不存在，应补退税额保持原值。", method.c_str(),
                        info->GetWYSBH().c_str()));
    }
    infos->Add(info.get());
  }
  return Status::Ok();
}

Status TJWRYNDSBDeclareManager::GetDeclareInfoByXZCS(const std::string& sdyf, const std::string& bblb, int32_t xzcs,
                                                     Ref<IJWRYNDSBDeclareInfo>* found) {
  const std::string method = "TJWRYNDSBDeclareManager.GetDeclareInfoByXZCS";
  return RunStep(method, [&]() -> Status {
    // Cleared first, so that Ok with a null reference means there is no such version and a failure
    // leaves no earlier record behind.
    found->reset();
    // Only the first row is read, so the descending order is what makes it the newest version.
    const std::string sql = FormatSQL(
        "SELECT * FROM JWRYNDSBSBB WHERE KJYWRID=%d and SDYF=%q AND BBLB=%q AND XZCS=%d and SBBZ<>%d Order By SBCS "
        "DESC",
        {Agent()->KJYWRID(), sdyf, bblb, xzcs, kInvalidated});
    std::string error;
    Ref<IDBQuery> query = OpenQuery(sql, error);
    if (!query) return StatementFailed(method, sql, error, kErrLoad, kMsgLoad);
    if (query->Eof()) return Status::Ok();
    // A bare record is enough, as no new serial is needed. YBTSE stays as stored here; working it
    // out as LoadInfos does would mean looking up a further version for each one found.
    Ref<IJWRYNDSBDeclareInfo> info = MakeRef<TJWRYNDSBDeclareInfo>();
    FillFromRow(info.get(), query.get());
    *found = info;
    return Status::Ok();
  });
}

int32_t TJWRYNDSBDeclareManager::SaveDeclareInfo(IJWRYNDSBDeclareInfo* info) {
  const std::string method = "TJWRYNDSBDeclareManager.SaveDeclareInfo";
  return RunOperation(lastError_.get(), method, -1, [&]() -> int32_t {
    bool written = false;
    // The step before the write does nothing and the row's SBBZ is not checked, so on this path Ok
    // means the row was written.
    return Recorded(lastError_.get(), StoreInfo(info, false, &written, [] { return Status::Ok(); })) ? 0 : -1;
  });
}

// For the manager's own steps: the same save as SaveDeclareInfo, but the outcome goes back as a
// Status and recording it in lastError_ is left to the calling operation.
Status TJWRYNDSBDeclareManager::SaveRecord(IJWRYNDSBDeclareInfo* info) {
  return RunStep("TJWRYNDSBDeclareManager.SaveDeclareInfo", [&] {
    bool written = false;
    return StoreInfo(info, false, &written, [] { return Status::Ok(); });
  });
}

Status TJWRYNDSBDeclareManager::StoreInfo(IJWRYNDSBDeclareInfo* info, bool onlyIfDeclarable, bool* written,
                                          const std::function<Status()>& before) {
  const std::string method = "TJWRYNDSBDeclareManager.SaveDeclareInfo";
  *written = false;
  // Whether the row exists decides between update and insert. The check needs all five columns,
  // because versions of one month and category differ only in SBLX and SBCS.
  const std::string existsSql =
      FormatSQL("SELECT 1 FROM JWRYNDSBSBB WHERE KJYWRID=%d AND SDYF=%q AND BBLB=%q AND SBLX=%d AND SBCS=%d",
                {Agent()->KJYWRID(), info->GetSDYF(), info->GetBBLB(), info->GetSBLX(), info->GetSBCS()});
  std::string error;
  Ref<IDBQuery> exists = OpenQuery(existsSql, error);
  if (!exists) return StatementFailed(method, existsSql, error, kErrExists, kMsgExists);
  const bool update = !exists->Eof();
  // The query is released before the write transaction begins, so no read stays open across it.
  exists.reset();
  // A row inserted by another process meanwhile fails the insert by its key.
  bool outermost = false;
  KQ_RETURN_IF_ERROR(InTransaction(DB().get(), kErrSave, kMsgSave, &outermost, [&]() -> Status {
    // Runs ahead of WriteRow because the statement is built from the record there: whatever this
    // step changes in the record still reaches the row. If it fails, no row is written.
    KQ_RETURN_IF_ERROR(before());
    return WriteRow(info, update, onlyIfDeclarable, written);
  }));
  // Ok with *written false is an outcome of its own: the stored row was no longer declarable. The
  // cache and the listeners then hear nothing, since this call changed nothing.
  if (*written) AfterCommit(info, outermost);
  return Status::Ok();
}

Status TJWRYNDSBDeclareManager::WriteRow(IJWRYNDSBDeclareInfo* info, bool update, bool onlyIfDeclarable,
                                         bool* written) {
  const std::string method = "TJWRYNDSBDeclareManager.SaveDeclareInfo";
  std::string error;
  // The row gets the current withholding month, not the record's own KJYF. The record takes the
  // value over at the end, once the write has counted, so a refused or failed write leaves its
  // KJYF alone.
  const std::string kjyf = Period()->CurrentWithholdMonth();
  std::string sql = SaveStatement(update ? kUpdateSql : kInsertSql, info, kjyf);
  // The update template ends in its WHERE, so the condition can simply be appended. An insert has
  // no stored row to guard.
  if (update && onlyIfDeclarable) sql += kStillDeclarable;
  Ref<IDBCommand> command = DB()->NewCommand(false);
  command->SetSQL(sql);
  Ref<IDBParams> params = command->Params();
  // These three texts are bound as parameters and never become part of the SQL text, so they do
  // not show up in the logged statement either.
  params->ParamByName("SBFKXX", DBParamType::Text)->SetValue(info->GetSBFKXX());
  params->ParamByName("KKFKXX", DBParamType::Text)->SetValue(info->GetKKFKXX());
  params->ParamByName("MD5BM", DBParamType::Text)->SetValue(info->GetMD5BM());
  if (!command->Execute()) return StatementFailed(method, sql, command->LastErrorText(), kErrSave, kMsgSave);
  if (update && onlyIfDeclarable) {
    // One row or none: none when another process locked it first.
    Ref<IDBQuery> changed = OpenQuery(kChangedRowsSql, error);
    if (!changed) return StatementFailed(method, kChangedRowsSql, error, kErrSave, kMsgSave);
    // *written is still false from the start of StoreInfo, which is how the caller learns that the
    // row was left alone.
    if (changed->Eof() || changed->Fields()->FieldByIndex(0)->AsInteger() != 1) return Status::Ok();
  }
  info->SetKJYF(kjyf);
  *written = true;
  return Status::Ok();
}

void TJWRYNDSBDeclareManager::AfterCommit(IJWRYNDSBDeclareInfo* info, bool outermost) {
  if (!outermost) {
    ClearDeclareInfos();
    return;
  }
  NotifyChanged(info->GetSDYF());
  if (!declareInfos_) return;  // loaded with the row when next asked for
  // The search uses month and category without SBCS, so a saved version 2 takes the place of
  // version 1 in the list instead of standing beside it.
  const int32_t index = declareInfos_->IndexOfSDYFBBLB(info->GetSDYF(), info->GetBBLB());
  if (index >= 0) declareInfos_->SetInfo(index, info);
  else declareInfos_->Add(info);
}

Status TJWRYNDSBDeclareManager::DelDeclareInfo(IJWRYNDSBDeclareInfo* info) {
  const std::string method = "TJWRYNDSBDeclareManager.DelDeclareInfo";
  return RunStep(method, [&]() -> Status {
    const std::string sql = FormatSQL("DELETE FROM JWRYNDSBSBB WHERE KJYWRID=%d AND SDYF=%q AND BBLB=%q AND SBCS=%d",
                                      {info->GetKJYWRID(), info->GetSDYF(), info->GetBBLB(), info->GetSBCS()});
    bool outermost = false;
    // The outcome is held back and not returned at once, so that the cache is dropped after a
    // failure too.
    Status deleted = InTransaction(DB().get(), kErrDelete, kMsgDelete, &outermost, [&]() -> Status {
      std::string error;
      if (!ExecuteSQL(sql, error)) return StatementFailed(method, sql, error, kErrDelete, kMsgDelete);
      return Status::Ok();
    });
    // Whatever happened, the list is read again from what is stored.
    ClearDeclareInfos();
    KQ_RETURN_IF_ERROR(deleted);
    // Inside an enclosing transaction no notification goes out, because a rollback there could
    // still bring the row back.
    if (outermost) NotifyChanged(Period()->CurrentTaxMonth());
    return Status::Ok();
  });
}

}  // namespace kq
