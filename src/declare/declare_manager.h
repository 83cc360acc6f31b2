// TJWRYNDSBDeclareManager: the declaration manager (service
// "JWRYNDSBDeclareManager"). Its operations live in files by topic:
//   declare_manager.cpp     construction, the operations of later work
//   declare_register.cpp    new records, serials, loading, saving, deleting
//   declare_generate.cpp    generation of a month's declarations, lock, unlock
//   file_kjbgb.cpp          file 1, the withholding report
//   file_wjrycjxx.cpp       file 2, the personnel basic data
//   file_ndqsxx.cpp         file 3, the settlement details
//   certificate.cpp         file 4, the collection certificate and its statistics
//   technic_file.cpp        the submission envelope; file 5, the invalidation request
//   declare_submit.cpp      Declare: lock, write, pack and send each declaration
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "kq/base/status.h"
#include "kq/host/net_service.h"
#include "kq/host/service_factory.h"
#include "kq/managers.h"
#include "src/declare/certificate.h"
#include "src/declare/name_table.h"
#include "src/records/settlement_store.h"
#include "kq/base/business_object.h"

namespace kq {

// What an envelope carries: a declaration's business files (zipped, in an
// inner TaxML document) or an invalidation request's text.
enum class TechnicKind { Declaration = 0, Invalidation = 1 };

// The name of the request parameter that carries the declaration type, with
// the spaces the bureau expects around it.
inline constexpr const char* kSblxDmParam = " sblxDm ";

class TJWRYNDSBDeclareManager : public BusinessObjectImpl<IJWRYNDSBDeclareManager> {
 public:
  static constexpr const char* kClassName = "TJWRYNDSBDeclareManager";
  // The lock mode of a network declaration.
  static constexpr int32_t kNetDeclareMode = 7001;
  // A lock for sending that could not be stored.
  static constexpr const char* kMsgLockFailed = "申报失败。原因：锁定申报表出错。";
  // Stored data a business file cannot declare as it is.
  static constexpr const char* kMsgAnomaly = "存在异常数据，请联系服务商。";

  TJWRYNDSBDeclareManager();
  static const PropList& ClassProps();

  std::string ClassName() const override { return kClassName; }

  // The interface, in its order.
  Ref<IErrorInfo> LastError() override { return lastError_; }
  Ref<IJWRYNDSBDeclareInfos> GetDeclareInfos() override;
  Ref<IJWRYNDSBDeclareInfo> NewDeclareInfo() override;
  Ref<IJWRYNDSBDeclareInfos> NewDeclareInfos() override;
  [[nodiscard]] int32_t LoadObjects(Ref<IJWRYNDSBDeclareInfos>& infos, bool latestOnly, const std::string& sdyf,
                      const std::string& bblb, int32_t sbbz, int32_t sblx, int32_t sbcs,
                      const std::string& reserved) override;
  [[nodiscard]] int32_t SaveDeclareInfo(IJWRYNDSBDeclareInfo* info) override;
  [[nodiscard]] int32_t Declare(IJWRYNDSBDeclareInfos* infos, IProgressView* progress) override;
  [[nodiscard]] int32_t Feedback(IJWRYNDSBDeclareInfos* infos, IProgressView* progress) override;
  [[nodiscard]] int32_t StartAmendDeclare(IJWRYNDSBDeclareInfo* info, IProgressView* progress) override;
  [[nodiscard]] int32_t RevokedAmendDeclare(IJWRYNDSBDeclareInfo* info, IProgressView* progress) override;
  [[nodiscard]] int32_t InvalidDeclare(IJWRYNDSBDeclareInfo* info, IProgressView* progress) override;
  [[nodiscard]] int32_t GenerateDeclareInfo(const std::string& sdyf, IProgressView* progress) override;
  void ClearDeclareInfos() override { declareInfos_.reset(); }

  // The register's internal operations. Each logs its entry and exit, catches
  // at its own boundary and hands back its outcome.
  // A record with the starting values (NewDeclareInfo without its boundary).
  [[nodiscard]] Status NewRecord(Ref<IJWRYNDSBDeclareInfo>* info);
  // Saves the record (SaveDeclareInfo without its boundary).
  [[nodiscard]] Status SaveRecord(IJWRYNDSBDeclareInfo* info);
  // The serial "SB0604_<agent>_<yyyymmddhhnnsszzz>_<SBLX>_<SBCS 00>".
  [[nodiscard]] Status NewWYSBH(IJWRYNDSBDeclareInfo* info, std::string* serial);
  // The newest non-invalidated version with that amendment number; null in
  // *found when there is none (2000020 when the query fails).
  [[nodiscard]] Status GetDeclareInfoByXZCS(const std::string& sdyf, const std::string& bblb, int32_t xzcs,
                                            Ref<IJWRYNDSBDeclareInfo>* found);
  [[nodiscard]] Status DelDeclareInfo(IJWRYNDSBDeclareInfo* info);
  [[nodiscard]] Status GenerateDeclareInfoByBBLB(const std::string& sdyf, const std::string& bblb);
  // Locks the declaration for a send: its totals refreshed from the stored
  // settlements and its row changed to declared, only when the stored row is
  // still declarable (a conditional update inside the write transaction), so
  // one process owns a send. A record that is not stored yet is inserted
  // locked. The record is put back when the lock fails.
  [[nodiscard]] Status LockSBB(IJWRYNDSBDeclareInfo* info, int32_t mode);
  [[nodiscard]] Status CancelSBFKBZ(IJWRYNDSBDeclareInfo* info);
  // The record marked as a failed send (SBBZ 1, SBFKBZ 0) and saved; with
  // onlyIfDeclarable a row another process locked is left as it is.
  [[nodiscard]] Status MarkNotSent(IJWRYNDSBDeclareInfo* info, bool onlyIfDeclarable);

  // The business message files. Each step logs its entry and exit, catches
  // at its own boundary and answers its outcome with the cause named once;
  // a file that was written is listed in BusinessFiles.
  [[nodiscard]] Status GenerateBusinessReportFile(IJWRYNDSBDeclareInfo* info, IProgressView* progress);
  [[nodiscard]] Status GenerateRptKJBGB(IJWRYNDSBDeclareInfo* info, IProgressView* progress);
  [[nodiscard]] Status GenerateRptJSWJRFJXX(IJWRYNDSBDeclareInfo* info);
  [[nodiscard]] Status GenerateRptJSWJRNDSBXX(IJWRYNDSBDeclareInfo* info, IProgressView* progress);
  [[nodiscard]] virtual Status GenerateCertificateFile(IJWRYNDSBDeclareInfo* info);
  // File 5 and its envelope (kind 1).
  [[nodiscard]] Status GenerateInvalidFile(IJWRYNDSBDeclareInfo* info, std::string& technicFile);
  // The certificate entries of the declaration's month and category, the
  // zero-rate entries folded into the month's lowest rate.
  [[nodiscard]] Status StatCertificate(IJWRYNDSBDeclareInfo* info, TArrayHZInfo& entries);

  // Submission.
  [[nodiscard]] Status NetDeclare(IJWRYNDSBDeclareInfos* infos, IProgressView* progress);
  [[nodiscard]] Status SendNetDeclareRequest(IJWRYNDSBDeclareInfo* info, int32_t& resultCode,
                                             IProgressView* progress);
  [[nodiscard]] Status GenerateReportFile(IJWRYNDSBDeclareInfo* info, std::string& dataFile, std::string& params,
                                          IProgressView* progress);
  [[nodiscard]] Status DoGenerateReportFile(IJWRYNDSBDeclareInfo* info, std::string& dataFile,
                                            IProgressView* progress);
  [[nodiscard]] Status GenerateTechnicFile(TechnicKind kind, IJWRYNDSBDeclareInfo* info, std::string& technicFile);

  // The request parameters of a declaration ("name=value;" each).
  [[nodiscard]] Status RequestParams(IJWRYNDSBDeclareInfo* info, std::string* params);

  // The folder of the current send's files and envelope (with its slash):
  // "sends/<WYSBH>_<yyyymmddhhnnsszzz>/" under the working folder, new for
  // each send; empty before the first.
  const std::string& SendFolder() const { return sendFolder_; }

  // The cached list, loaded when there is none. A list loaded inside an
  // enclosing transaction is handed out but not kept: the cache holds only
  // what is committed.
  [[nodiscard]] Status CachedInfos(Ref<IJWRYNDSBDeclareInfos>* infos);

  // What the last run wrote, for the caller that wants to look (tests).
  const std::vector<std::string>& BusinessFiles() const { return businessFiles_; }
  NameTable& Names() { return names_; }

 private:
  // A failed statement: its log line, and code with text as the outcome.
  static Status StatementFailed(const std::string& method, const std::string& sql, const std::string& errorText,
                                int32_t code, const std::string& text);
  // The data-change notification of JWRYNDSBSBB for a month.
  void NotifyChanged(const std::string& month);
  // Loads into infos (LoadObjects without its boundary).
  [[nodiscard]] Status LoadInfos(IJWRYNDSBDeclareInfos* infos, bool latestOnly, const std::string& sdyf,
                                 const std::string& bblb, int32_t sbbz, int32_t sblx, int32_t sbcs);
  // Writes the record's row (insert, or update of its key) inside the open
  // transaction. With onlyIfDeclarable a stored row changes only while its
  // SBBZ is 0 or 1; *written says whether the row was written.
  [[nodiscard]] Status WriteRow(IJWRYNDSBDeclareInfo* info, bool update, bool onlyIfDeclarable, bool* written);
  // Saves the record in its own transaction (a savepoint inside an open
  // one), after the step before (which reads or changes the record in the
  // same transaction), then keeps the cache in step.
  [[nodiscard]] Status StoreInfo(IJWRYNDSBDeclareInfo* info, bool onlyIfDeclarable, bool* written,
                                 const std::function<Status()>& before);
  // After the record's row was committed: into the cached list when that
  // commit ended the outermost transaction; otherwise the list is dropped,
  // since the enclosing transaction may still roll the row back.
  void AfterCommit(IJWRYNDSBDeclareInfo* info, bool outermost);
  // The record's totals from the stored settlement rows of its month and
  // category (read in the caller's transaction).
  [[nodiscard]] Status ReadTotals(IJWRYNDSBDeclareInfo* info);
  // Writes a whole generated file and lists it.
  [[nodiscard]] Status WriteBusinessFile(const std::string& path, const std::string& text);
  // A new folder for this send's files (SendFolder), made exclusively.
  [[nodiscard]] Status OpenSendFolder(IJWRYNDSBDeclareInfo* info);
  // The path of a file of the current send: in its folder, or the working
  // folder when no send folder was opened.
  std::string SendFilePath(const std::string& name) const;

  Ref<IErrorInfo> lastError_;
  std::vector<std::string> businessFiles_;
  std::string sendFolder_;
  NameTable names_;
  Ref<IJWRYNDSBDeclareInfos> declareInfos_;
};

// What the host's registry holds for this service.
extern const ServiceClass kJWRYNDSBDeclareManagerClass;

// Adds this service's registration procedures to the module's lists; called
// once when the module loads.
void RegisterDeclareManagerService();

// The current agent's settlement of the declaration's month and category.
SettlementMonth SettlementOf(IJWRYNDSBDeclareInfo* info);

// False for the network results that mean failure: -1, 8001, 9001, 9002, 9999.
bool IsNetSuccess(int32_t code);

}  // namespace kq
