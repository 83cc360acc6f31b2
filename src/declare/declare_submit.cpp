// Declare: the month check, then for each declaration lock, write the
// business files and the envelope, send it under "6012" and record the
// outcome; the first failure stops the batch.
#include <filesystem>

#include "kq/base/file_system.h"
#include "src/declare/declare_info.h"
#include "src/declare/declare_manager.h"
#include "src/declare/declare_step.h"
#include "src/declare/taxml_text.h"
#include "kq/base/format.h"
#include "kq/base/month.h"
#include "src/frame/log.h"
#include "src/declare/declare_steps.h"
#include "src/frame/operation.h"
#include "src/frame/progress.h"
#include "src/frame/services.h"

namespace kq {

namespace {

constexpr int32_t kErrMonthCheck = 2003021;

std::string FileNameOf(const std::string& path) { return std::filesystem::path(path).filename().string(); }

// The message of a declaration whose month is beyond the declarable ones.
std::string MonthCheckMessage(IJWRYNDSBDeclareInfo* info, IPeriodVars* period) {
  const std::string rule(51, '=');
  return std::string(kCrLf) + rule + kCrLf + Format("[%s]生成失败，，详细信息如下：", info->GetBBMC().c_str()) + kCrLf +
         rule + kCrLf + "生成申报数据的所得月份：" +
         BaseFuncs()->FormatMonthText(period->CurrentTaxMonth(), "yyyy年MM月") + kCrLf + rule + kCrLf +
         Format("所得月份[%s]大于系统当前最大可申报月份[%s]，不能生成申报数据。", info->GetSDYF().c_str(),
                period->CurrentWithholdMonth().c_str()) +
         kCrLf;
}

}  // namespace

// The listed codes are the failures; anything else, 0 as well as an unlisted negative such as -2,
// counts as a successful send.
bool IsNetSuccess(int32_t code) {
  return code != -1 && code != 8001 && code != 9001 && code != 9002 && code != 9999;
}

int32_t TJWRYNDSBDeclareManager::Declare(IJWRYNDSBDeclareInfos* infos, IProgressView* progress) {
  const std::string method = "TJWRYNDSBDeclareManager.Declare";
  return RunOperation(lastError_.get(), method, -1, [&]() -> int32_t {
    // A null or empty batch ends here, before the old error is cleared, and its own error is
    // recorded instead.
    if (!infos || infos->GetCount() == 0)
      return OperationResult(lastError_.get(), Status::Error(kErrBusiness, "申报失败。请选择待申报的申报表。"));
    lastError_->ClearError();
    Ref<IProgressView> view = ProgressOrDefault(progress);
    view->BeginProgress("正在进行申报，请稍等", 100, "进度");
    ProgressEnd end(view.get());
    // The destructor empties the manager's cached declarations on each way out below, a raised
    // error included. It is declared after the progress guard, so it runs before it.
    struct DropCache {
      TJWRYNDSBDeclareManager* manager;
      ~DropCache() { manager->ClearDeclareInfos(); }
    } dropCache{this};

    // Nothing is sent when any declaration's month is not declarable yet.
    Ref<IPeriodVars> period = Period();
    const Month limit = Month::Of(period->LimitMonth());
    std::string message;
    // The loop does not stop at the first late month: the messages are joined, so the user sees
    // every refused declaration at once.
    for (int32_t i = 0; i < infos->GetCount(); ++i) {
      Ref<IJWRYNDSBDeclareInfo> info = infos->GetInfo(i);
      // The comparison is strict: with a limit of May, an April record passes and a May record is
      // refused. Null entries are skipped here and again in NetDeclare.
      if (info && !(Month::Of(info->GetSDYF()) < limit)) message += MonthCheckMessage(info.get(), period.get());
    }
    if (!message.empty()) {
      lastError_->SetError(kErrMonthCheck, message);
      return -1;
    }
    return Recorded(lastError_.get(), NetDeclare(infos, view.get())) ? 0 : -1;
  });
}

// Sends the declarations one by one in list order. Those sent before a failure stay sent; the
// failing Status goes back to Declare, which records it in LastError.
Status TJWRYNDSBDeclareManager::NetDeclare(IJWRYNDSBDeclareInfos* infos, IProgressView* progress) {
  const std::string method = "TJWRYNDSBDeclareManager.NetDeclare";
  return RunStep(method, [&]() -> Status {
    progress->PrepareSteps();
    // Counting from 1 adds one step fewer than there are declarations: three records add two,
    // while the loop below selects steps 0 to 2.
    for (int32_t i = 1; i < infos->GetCount(); ++i) progress->AddStep();
    Ref<ICAManager> ca = CAManager();
    // The counter restarts for each batch and rises only after a successful send, so a failure on
    // the third record leaves it at 2.
    ca->SetCounter(0);
    ca->SetFlag(false);
    for (int32_t i = 0; i < infos->GetCount(); ++i) {
      progress->SetStep(i);
      Ref<IJWRYNDSBDeclareInfo> info = infos->GetInfo(i);
      if (!info) continue;
      // Stays -1 when preparation fails before anything is sent, so the log line below shows -1 in
      // that case too.
      int32_t result = -1;
      Status sent = SendNetDeclareRequest(info.get(), result, progress);
      LogFailure(Format("申报结果:[%d]", result));
      LogFailure("申报结果：" + sent.text());
      if (!sent.ok()) return sent;
      ca->SetCounter(ca->GetCounter() + 1);
    }
    return Status::Ok();
  });
}

// Works in three stages: prepare inside a transaction, send after it has ended, and put the record
// back if the send fails. The network call stays outside the transaction opened here.
Status TJWRYNDSBDeclareManager::SendNetDeclareRequest(IJWRYNDSBDeclareInfo* info, int32_t& resultCode,
                                                      IProgressView* progress) {
  const std::string method = "TJWRYNDSBDeclareManager.SendNetDeclareRequest";
  return RunStep(method, [&]() -> Status {
    // The lock, the refreshed totals and the files in one transaction: what
    // is sent is one state of the database, and a step that fails leaves the
    // record as it was stored.
    Ref<IJWRYNDSBDeclareInfo> before = MakeRef<TJWRYNDSBDeclareInfo>();
    // A rollback restores the database but not the object in memory, so its fields are copied
    // before LockSBB and the file steps can change them.
    before->AssignFrom(info);
    std::string dataFile, params;
    bool outermost = false, locked = false;
    Status prepared = InTransaction(DB().get(), kErrCaught, kMsgLockFailed, &outermost, [&]() -> Status {
      KQ_RETURN_IF_ERROR(LockSBB(info, kNetDeclareMode));
      // Set only once the lock has succeeded, so the failure branch can tell a refused lock from a
      // later failure in the files or the commit.
      locked = true;
      return GenerateReportFile(info, dataFile, params, progress);
    });
    if (!prepared.ok()) {
      info->AssignFrom(before.get());
      ClearDeclareInfos();
      // A send that failed after its lock is "未申报" as a failed send.
      if (locked) {
        // This runs after the rollback, as a separate change. If it fails too, that is only
        // logged, and the caller still gets the error that stopped the preparation.
        Status marked = MarkNotSent(info, true);
        if (!marked.ok()) LogError("[" + method + "]" + info->GetWYSBH() + "：" + marked.text());
      }
      return prepared;
    }
    // The flag is false when the commit only ended a savepoint inside a transaction the caller had
    // already opened.
    AfterCommit(info, outermost);

    Ref<INetService> net = NetService();
    Ref<INetRequest> request = net->NewRequest("6012");
    Ref<INetRequestHead> head = request->Head();
    head->SetSerial(info->GetWYSBH());
    head->SetFileName(info->GetWYSBH() + ".zip");
    head->SetParams(params);
    Ref<INetAttachments> attachments = request->Attachments();
    Ref<INetAttachItem> item = attachments->NewItem();
    item->SetName(FileNameOf(dataFile));
    item->SetPath(dataFile);
    attachments->Add(item.get());
    // Stored in the caller's variable before it is judged, so NetDeclare logs the real code for
    // failed sends as well.
    resultCode = net->Send(request.get());
    Ref<IErrorInfo> answer = net->ErrorInfo();
    Status outcome = IsNetSuccess(resultCode) ? Status::Ok()
                                               : Status::Error(answer->GetErrorCode(), answer->GetErrorMessage());
    if (outcome.ok()) return outcome;
    // Back to "未申报"; the reason of the failed send is the outcome. A
    // record that cannot be put back stays locked for the next command to
    // settle with the bureau.
    Status back = CancelSBFKBZ(info);
    if (!back.ok()) LogError("[" + method + "]" + info->GetWYSBH() + "：" + back.text());
    return outcome;
  });
}

// The files come first; when they fail, the parameters are not built and params keeps its old
// value.
Status TJWRYNDSBDeclareManager::GenerateReportFile(IJWRYNDSBDeclareInfo* info, std::string& dataFile,
                                                   std::string& params, IProgressView* progress) {
  return RunStep("TJWRYNDSBDeclareManager.GenerateReportFile", [&]() -> Status {
    KQ_RETURN_IF_ERROR(DoGenerateReportFile(info, dataFile, progress));
    return RequestParams(info, &params);
  });
}

Status TJWRYNDSBDeclareManager::RequestParams(IJWRYNDSBDeclareInfo* info, std::string* params) {
  return RunStep("TJWRYNDSBDeclareManager.RequestParams", [&]() -> Status {
    Ref<IBaseFuncs> base = BaseFuncs();
    const std::string sdyf = info->GetSDYF();
    const int year = Month::Of(sdyf).year();
    // The annual report covers the whole year before the record's month, the other kind runs from
    // January to the end of that month. For March 2024 that is 20230101 to 20231231, or 20240101
    // to 20240331.
    const bool annual = info->GetBBLB() == BBLBDict()->AnnualCode();
    const std::string first = annual ? Format("%04d0101", year - 1) : Format("%04d0101", year);
    const std::string last =
        annual ? Format("%04d1231", year - 1) : FormatDateTime("yyyymmdd", base->MonthEnd(sdyf));
    // Built in a local string and handed over at the end, so an error raised on the way leaves the
    // caller's params untouched.
    std::string list;
    base->AddParam(list, "QSRQ", first);
    base->AddParam(list, "ZZRQ", last);
    base->AddParam(list, "BBLB", annual ? "SB0604" : "SB0605");
    base->AddParam(list, "reqsource", RequiredSetting("reqsource"));
    base->AddParam(list, kSblxDmParam, std::to_string(info->GetSBLX()));
    *params = list;
    return Status::Ok();
  });
}

Status TJWRYNDSBDeclareManager::DoGenerateReportFile(IJWRYNDSBDeclareInfo* info, std::string& dataFile,
                                                     IProgressView* progress) {
  return RunStep("TJWRYNDSBDeclareManager.DoGenerateReportFile", [&]() -> Status {
    Ref<IProgressView> view = ProgressOrDefault(progress);
    view->SetMax(100);
    // The business files are the first 70 of the 100 (their own phases
    // divide that share), so the positions after them go on forward.
    view->PushRange(0, 70);
    // The Status is kept until the range is popped; returning it at once would leave the progress
    // view inside the 0 to 70 share.
    Status business = GenerateBusinessReportFile(info, view.get());
    view->PopRange();
    KQ_RETURN_IF_ERROR(business);
    view->SetPosition(70);
    KQ_RETURN_IF_ERROR(GenerateCertificateFile(info));
    view->SetPosition(80);
    std::string technicFile;
    KQ_RETURN_IF_ERROR(GenerateTechnicFile(TechnicKind::Declaration, info, technicFile));
    view->SetPosition(90);
    // The finished technic file is copied into the send folder under the record's WYSBH, and this
    // copy is what SendNetDeclareRequest attaches.
    dataFile = SendFilePath(info->GetWYSBH() + ".xml");
    KQ_RETURN_IF_ERROR(Files().CopyFile(technicFile, dataFile));
    view->SetPosition(100);
    return Status::Ok();
  });
}

Status TJWRYNDSBDeclareManager::GenerateBusinessReportFile(IJWRYNDSBDeclareInfo* info, IProgressView* progress) {
  return RunStep("TJWRYNDSBDeclareManager.GenerateBusinessReportFile", [&]() -> Status {
    Ref<IProgressView> view = ProgressOrDefault(progress);
    // The list is a member of the manager and outlives one record, so it is emptied first;
    // otherwise files of the previous declaration would remain in it.
    businessFiles_.clear();
    KQ_RETURN_IF_ERROR(OpenSendFolder(info));
    // Runs one writer within its share of the progress and pops the range before answering, also
    // when the writer answers an error.
    auto phase = [&](int32_t low, int32_t high, auto&& write) {
      view->PushRange(low, high);
      Status written = write();
      view->PopRange();
      return written;
    };
    // The shares nest in the caller's 0 to 70, so 0-30, 30-60 and 60-100 become about 0-21, 21-42
    // and 42-70 overall. The first failing phase ends the sequence.
    KQ_RETURN_IF_ERROR(phase(0, 30, [&] { return GenerateRptKJBGB(info, view.get()); }));
    KQ_RETURN_IF_ERROR(phase(30, 60, [&] { return GenerateRptJSWJRFJXX(info); }));
    return phase(60, 100, [&] { return GenerateRptJSWJRNDSBXX(info, view.get()); });
  });
}

}  // namespace kq
