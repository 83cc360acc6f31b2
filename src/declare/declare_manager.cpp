/*
 * Turns the manager's later operations (feedback, amendment, its revocation, invalidation) into
 * return codes: each runs inside RunOperation with -1 as the fallback, picks a progress view and
 * delegates to a free function that gets the manager and answers a Status, whose cause goes to
 * lastError_. The rest are helpers for failed statements, change notifications and the folder of a
 * send, plus the service registration. OpenSendFolder has to succeed before SendFilePath gives
 * paths in a send's own folder.
 */
#include "src/declare/declare_manager.h"

#include <chrono>
#include <thread>

#include "src/declare/declare_amend.h"
#include "src/declare/declare_feedback.h"
#include <cctype>

#include "kq/base/file_system.h"
#include "src/declare/clock.h"
#include "src/declare/declare_infos.h"
#include "src/declare/declare_invalid.h"
#include "src/declare/declare_steps.h"
#include "src/frame/log.h"
#include "src/frame/operation.h"
#include "src/frame/progress.h"
#include "src/frame/service_class.h"
#include "src/frame/services.h"
#include "src/frame/sql_exec.h"

namespace kq {


TJWRYNDSBDeclareManager::TJWRYNDSBDeclareManager()
    : BusinessObjectImpl(TJWRYNDSBDeclareManager::ClassProps()), lastError_(NewErrorInfo()) {}

const PropList& TJWRYNDSBDeclareManager::ClassProps() {
  // Built on the first call and shared by all instances; the empty callback adds no properties of
  // its own to those of the base class.
  static const PropList list = BuildProps<TJWRYNDSBDeclareManager>(&TBusinessObject::ClassProps(), [](auto&) {});
  return list;
}

Ref<IJWRYNDSBDeclareInfos> TJWRYNDSBDeclareManager::NewDeclareInfos() { return MakeRef<TJWRYNDSBDeclareInfos>(); }

int32_t TJWRYNDSBDeclareManager::Feedback(IJWRYNDSBDeclareInfos* infos, IProgressView* progress) {
  return RunOperation(lastError_.get(), "TJWRYNDSBDeclareManager.Feedback", -1, [&]() -> int32_t {
    Ref<IProgressView> view = ProgressOrDefault(progress);
    lastError_->ClearError();
    view->BeginProgress("正在获取反馈，请稍等", 100, "进度");
    // Runs on every way out of the lambda, exceptions included. The cached list is dropped because
    // the feedback may have changed stored rows, and the view is closed last. The struct keeps raw
    // pointers, so it must be declared after view: it is then destroyed before the reference is
    // released.
    struct Finish {
      TJWRYNDSBDeclareManager* manager;
      IProgressView* view;
      ~Finish() {
        manager->ClearDeclareInfos();
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        ProcessMessages();
        view->EndProgress();
      }
    } finish{this, view.get()};
    // Checked only once finish exists, so this refusal also closes the progress begun above.
    if (!infos || infos->GetCount() == 0)
      return OperationResult(lastError_.get(), Status::Error(kErrBusiness, "请选择待反馈的报表！"));
    view->BeginProgress("正在网络获取反馈信息，请稍等", 100, "进度");
    std::string reportFile;
    bool allApplied = false;
    if (Status s = NetFeedback(*this, infos, view.get(), &reportFile, &allApplied); !s.ok())
      return OperationResult(lastError_.get(), s);
    // The report's path travels as the text of the error object even when the result is 0. A -1
    // from the next line carries the same path and means that not everything was applied, while a
    // failed exchange has already returned above.
    lastError_->SetError(kErrReportFile, reportFile);
    return allApplied ? 0 : -1;
  });
}

int32_t TJWRYNDSBDeclareManager::StartAmendDeclare(IJWRYNDSBDeclareInfo* info, IProgressView* progress) {
  return RunOperation(lastError_.get(), "TJWRYNDSBDeclareManager.StartAmendDeclare", -1, [&]() -> int32_t {
    if (!info) return -1;
    Ref<IProgressView> view = ProgressOrDefault(progress);
    return OperationResult(lastError_.get(), StartAmend(*this, info, view.get()));
  });
}

int32_t TJWRYNDSBDeclareManager::RevokedAmendDeclare(IJWRYNDSBDeclareInfo* info, IProgressView* progress) {
  return RunOperation(lastError_.get(), "TJWRYNDSBDeclareManager.RevokedAmendDeclare", -1, [&]() -> int32_t {
    if (!info) return -1;
    Ref<IProgressView> view = ProgressOrDefault(progress);
    return OperationResult(lastError_.get(), RevokeAmend(*this, info, view.get()));
  });
}

int32_t TJWRYNDSBDeclareManager::InvalidDeclare(IJWRYNDSBDeclareInfo* info, IProgressView* progress) {
  return RunOperation(lastError_.get(), "TJWRYNDSBDeclareManager.InvalidDeclare", -1, [&]() -> int32_t {
    if (!info) return -1;
    Ref<IProgressView> view = ProgressOrDefault(progress);
    ProgressEnd end(view.get());
    // The kq:: is needed: inside the member the bare name finds the member itself and hides the
    // free function. lastError_ serves twice, first for the outcome of the send and then for the
    // final status.
    return OperationResult(lastError_.get(), kq::InvalidDeclare(*this, info, lastError_.get(), view.get()));
  });
}

Status TJWRYNDSBDeclareManager::StatementFailed(const std::string& method, const std::string& sql,
                                                const std::string& errorText, int32_t code, const std::string& text) {
  LogExecuteError(method, sql, errorText);
  return Status::Error(code, text);
}

Status TJWRYNDSBDeclareManager::OpenSendFolder(IJWRYNDSBDeclareInfo* info) {
  const std::string parent = AppEnvironment()->WorkDir() + "sends";
  KQ_RETURN_IF_ERROR(Files().CreateDirs(parent));
  // The serial names the folder; a character a file name cannot hold is '_'.
  std::string serial = info->GetWYSBH();
  // The cast keeps std::isalnum defined for bytes above 127, which are negative where char is
  // signed. A serial "A/B_1" becomes "A_B_1".
  for (char& c : serial)
    if (!std::isalnum(static_cast<unsigned char>(c)) && c != '_' && c != '-') c = '_';
  const std::string folder = parent + "/" + serial + "_" + FreshTimeStamp17();
  KQ_RETURN_IF_ERROR(Files().CreateNewDir(folder));
  // Set only after the folder was made, so a failure leaves the previous value in place.
  sendFolder_ = folder + "/";
  return Status::Ok();
}

std::string TJWRYNDSBDeclareManager::SendFilePath(const std::string& name) const {
  return (sendFolder_.empty() ? AppEnvironment()->WorkDir() : sendFolder_) + name;
}

void TJWRYNDSBDeclareManager::NotifyChanged(const std::string& month) {
  Ref<IKjywrInfo> agent = Agent();
  UIService()->NotifyDataChanged("JWRYNDSBSBB", agent->RegistrationSeq(), month, "SDYF", agent->SWDJZH(),
                                 agent->KJYWRID());
}

SettlementMonth SettlementOf(IJWRYNDSBDeclareInfo* info) {
  // The agent's number comes from the current agent, not from the record's KJYWRID; only month and
  // category are the record's.
  return {Agent()->KJYWRID(), info->GetSDYF(), info->GetBBLB()};
}

const ServiceClass kJWRYNDSBDeclareManagerClass = {
    TJWRYNDSBDeclareManager::kClassName, &CreateServiceInstance<TJWRYNDSBDeclareManager, IJWRYNDSBDeclareManager>};

void RegisterDeclareManagerService() { RegisterServiceProcs<IJWRYNDSBDeclareManager, kJWRYNDSBDeclareManagerClass>(); }

}  // namespace kq
