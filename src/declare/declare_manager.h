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

#include <string>
#include <vector>

#include "kq/host/net_service.h"
#include "kq/host/service_factory.h"
#include "kq/managers.h"
#include "src/declare/certificate.h"
#include "src/declare/name_table.h"
#include "kq/base/business_object.h"

namespace kq {

class TJWRYNDSBDeclareManager : public BusinessObjectImpl<IJWRYNDSBDeclareManager> {
 public:
  static constexpr const char* kClassName = "TJWRYNDSBDeclareManager";
  // The lock mode of a network declaration.
  static constexpr int32_t kNetDeclareMode = 7001;

  TJWRYNDSBDeclareManager();
  static const PropList& ClassProps();

  std::string ClassName() const override { return kClassName; }

  // The interface, in its order.
  Ref<IErrorInfo> LastError() override { return lastError_; }
  Ref<IJWRYNDSBDeclareInfos> GetDeclareInfos() override;
  Ref<IJWRYNDSBDeclareInfo> NewDeclareInfo() override;
  Ref<IJWRYNDSBDeclareInfos> NewDeclareInfos() override;
  int32_t LoadObjects(Ref<IJWRYNDSBDeclareInfos>& infos, bool latestOnly, const std::string& sdyf,
                      const std::string& bblb, int32_t sbbz, int32_t sblx, int32_t sbcs,
                      const std::string& reserved) override;
  int32_t SaveDeclareInfo(IJWRYNDSBDeclareInfo* info) override;
  int32_t Declare(IJWRYNDSBDeclareInfos* infos, IProgressView* progress) override;
  int32_t Feedback(IJWRYNDSBDeclareInfos* infos, IProgressView* progress) override;
  int32_t StartAmendDeclare(IJWRYNDSBDeclareInfo* info, IProgressView* progress) override;
  int32_t RevokedAmendDeclare(IJWRYNDSBDeclareInfo* info, IProgressView* progress) override;
  int32_t InvalidDeclare(IJWRYNDSBDeclareInfo* info, IProgressView* progress) override;
  int32_t GenerateDeclareInfo(const std::string& sdyf, IProgressView* progress) override;
  void ClearDeclareInfos() override { declareInfos_.reset(); }

  // The register's internal operations.
  // The serial "SB0604_<agent>_<yyyymmddhhnnsszzz>_<SBLX>_<SBCS 00>".
  std::string NewWYSBH(IJWRYNDSBDeclareInfo* info);
  // The newest non-invalidated version with that amendment number; null when
  // there is none or the query fails (LastError 2000020 and *failed then).
  Ref<IJWRYNDSBDeclareInfo> GetDeclareInfoByXZCS(const std::string& sdyf, const std::string& bblb, int32_t xzcs,
                                                 bool* failed = nullptr);
  [[nodiscard]] bool DelDeclareInfo(IJWRYNDSBDeclareInfo* info);
  [[nodiscard]] bool GenerateDeclareInfoByBBLB(const std::string& sdyf, const std::string& bblb);
  [[nodiscard]] bool LockSBB(IJWRYNDSBDeclareInfo* info, int32_t mode);
  [[nodiscard]] bool CancelSBFKBZ(IJWRYNDSBDeclareInfo* info);

  // The business message files.
  [[nodiscard]] bool GenerateBusinessReportFile(IJWRYNDSBDeclareInfo* info, IProgressView* progress);
  [[nodiscard]] bool GenerateRptKJBGB(IJWRYNDSBDeclareInfo* info, IProgressView* progress);
  [[nodiscard]] bool GenerateRptJSWJRFJXX(IJWRYNDSBDeclareInfo* info);
  [[nodiscard]] bool GenerateRptJSWJRNDSBXX(IJWRYNDSBDeclareInfo* info);
  [[nodiscard]] virtual bool GenerateCertificateFile(IJWRYNDSBDeclareInfo* info);
  // File 5 and its envelope (kind 1).
  [[nodiscard]] bool GenerateInvalidFile(IJWRYNDSBDeclareInfo* info, std::string& technicFile);
  // The certificate entries of the declaration's month and category, the
  // zero-rate entries folded into the month's lowest rate.
  [[nodiscard]] bool StatCertificate(IJWRYNDSBDeclareInfo* info, TArrayHZInfo& entries);

  // Submission.
  [[nodiscard]] bool NetDeclare(IJWRYNDSBDeclareInfos* infos, IProgressView* progress);
  [[nodiscard]] bool SendNetDelareRequest(IJWRYNDSBDeclareInfo* info, int32_t& resultCode, IProgressView* progress);
  [[nodiscard]] bool GenerateReportFile(IJWRYNDSBDeclareInfo* info, std::string& dataFile, std::string& params,
                                        IProgressView* progress);
  [[nodiscard]] bool DoGenerateReportFile(IJWRYNDSBDeclareInfo* info, std::string& dataFile,
                                          IProgressView* progress);
  // Kind 0: a declaration; kind 1: an invalidation.
  [[nodiscard]] bool GenerateTechnicFile(int32_t kind, IJWRYNDSBDeclareInfo* info, std::string& technicFile);

  // The request parameters of a declaration ("name=value;" each).
  std::string RequestParams(IJWRYNDSBDeclareInfo* info);

  // What the last run wrote, for the caller that wants to look (tests).
  const std::vector<std::string>& BusinessFiles() const { return businessFiles_; }
  NameTable& Names() { return names_; }

 private:
  // Records a failed statement: the log line and code with text.
  void StatementFailed(const std::string& method, const std::string& sql, const std::string& errorText,
                       int32_t code, const std::string& text);
  // Records a business failure: logs text and sets LastError (code, text).
  bool Fail(int32_t code, const std::string& text);
  // The data-change notification of JWRYNDSBSBB for a month.
  void NotifyChanged(const std::string& month);
  // Puts the record into the cached list (replacing its month and category).
  void KeepInCache(IJWRYNDSBDeclareInfo* info);
  // Writes a whole generated file (UTF-8) and lists it.
  void WriteBusinessFile(const std::string& path, const std::string& text);

  Ref<IErrorInfo> lastError_;
  std::vector<std::string> businessFiles_;
  NameTable names_;
  Ref<IJWRYNDSBDeclareInfos> declareInfos_;
};

// What the host's registry holds for this service.
extern const ServiceClass kJWRYNDSBDeclareManagerClass;

// Adds this service's registration procedures to the module's lists; called
// once when the module loads.
void RegisterDeclareManagerService();

// False for the network results that mean failure: -1, 8001, 9001, 9002, 9999.
bool IsNetSuccess(int32_t code);

}  // namespace kq
