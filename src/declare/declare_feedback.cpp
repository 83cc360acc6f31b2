/*
 * Fetches feedback for a list of declarations and applies it. NetFeedback builds the head lists
 * and the request file, sends them, and hands each returned file except the head file to
 * ApplyPackage, which runs SaveHQFKXX in a transaction. The packages share one report text,
 * written to a temporary file at the end. A failed package clears *allApplied but does not stop
 * those after it.
 */
#include "src/declare/declare_feedback.h"

#include "kq/base/file_system.h"
#include "kq/base/text.h"
#include "platform/codepage.h"
#include "src/declare/clock.h"
#include "src/declare/declare_steps.h"
#include "src/declare/feedback_package.h"
#include "src/declare/taxml_text.h"
#include "src/frame/db_transaction.h"
#include "src/frame/log.h"
#include "src/frame/services.h"

namespace kq {

namespace {

// The ZFBZ value SBStatusName shows as "作废处理中"; only such a record sends its ZFPCH.
constexpr int32_t kInvalidationPending = 2;

// The leading space lets calls be chained straight after a tag name. The value is escaped here, so
// callers pass raw text.
std::string Attribute(const char* name, const std::string& value) {
  return std::string(" ") + name + "=\"" + Escaped(value) + "\"";
}

// The three head lists, one entry per declaration in list order.
struct HeadLists {
  std::string serials, digests, batches;
};

// Gaps are filled with "123" or "N" so that the nth entries of the three lists belong together.
// Record A (no MD5BM, ZFBZ 2, ZFPCH P1) and record B (MD5BM x, ZFBZ -2) give "A,B", "123,x" and
// "P1,N".
HeadLists ListsOf(IJWRYNDSBDeclareInfos* infos) {
  HeadLists lists;
  for (int32_t i = 0; i < infos->GetCount(); ++i) {
    Ref<IJWRYNDSBDeclareInfo> info = infos->GetInfo(i);
    const std::string comma = i == 0 ? "" : ",";
    lists.serials += comma + info->GetWYSBH();
    lists.digests += comma + (info->GetMD5BM().empty() ? std::string("123") : info->GetMD5BM());
    lists.batches += comma + (info->GetZFBZ() == kInvalidationPending ? info->GetZFPCH() : std::string("N"));
  }
  return lists;
}

bool IsHeadFile(const std::string& path) {
  // Without a separator find_last_of gives npos, and npos + 1 wraps to 0, so the whole path is
  // taken as the name.
  const std::string name = Trimmed(path.substr(path.find_last_of("/\\") + 1));
  return SameText(name, "SB_HEAD.xml");
}

}  // namespace

// Exceptions derived from std::exception become an error status here, so NetFeedback's loop can go
// on with the next package. The transaction lives inside the try block and has ended before the
// handler runs.
Status ApplyPackage(TJWRYNDSBDeclareManager& manager, const std::string& path, std::string& report,
                    IProgressView* view) {
  Status outcome;
  try {
    DbTransaction tx(DB().get());
    outcome = SaveHQFKXX(manager, path, report, view);
    if (outcome.ok()) tx.Commit();
    else tx.Rollback();
  } catch (const std::exception& e) {
    LogError(std::string("[TJWRYNDSBDeclareManager.SaveHQFKXX]") + e.what());
    report += std::string(kCrLf) + kMsgDatabase;
    outcome = Status::Error(kErrDatabase, kMsgDatabase);
  }
  // A rollback undoes rows, not objects in memory that SaveHQFKXX may have changed, so the cached
  // list is dropped.
  if (!outcome.ok()) manager.ClearDeclareInfos();
  return outcome;
}

Status BuildHQFKQQ(std::string& path) {
  Ref<IKjywrInfo> agent = Agent();
  Ref<IBaseFuncs> base = BaseFuncs();
  path = AppEnvironment()->WorkDir() + "Request_6022_" + base->NewTimeStamp() + ".xml";
  const std::string text = std::string("<?xml version=\"1.0\" encoding=\"GBK\"?><DZSBB>  <QQIDFK>    <BTXX") +
                           Attribute("KJYWRBM", agent->NSRSBH()) + Attribute("KJYWRMC", agent->Name()) +
                           Attribute("SWDJZH", agent->SWDJZH()) + Attribute("FFYF", Period()->CurrentTaxMonth()) +
                           Attribute("QQRQ", base->DateText(NowDateTime())) + Attribute("WJLX", "20") +
                           Attribute("FILEVERSION", "1.02") +
                           "/>    <QQID/>    <SLID/>    <SBLX/>    <SBCS/>  </QQIDFK></DZSBB>";
  // The XML declaration names GBK, so the UTF-8 text has to be converted before it is written.
  return Files().WriteFileAtomic(path, platform::Utf8ToGbk(text));
}

// Needs at least one record in infos, because the attachment is named after the last one. When the
// send fails, *reportFile and *allApplied are left untouched.
Status NetFeedback(TJWRYNDSBDeclareManager& manager, IJWRYNDSBDeclareInfos* infos, IProgressView* view,
                   std::string* reportFile, bool* allApplied) {
  view->SetText("正在获取反馈信息");
  view->SetPosition(0);
  const HeadLists lists = ListsOf(infos);
  view->SetPosition(40);

  Ref<INetService> net = NetService();
  Ref<INetRequest> request = net->NewRequest("6022");
  Ref<INetRequestHead> head = request->Head();
  head->SetSerial(lists.serials);
  head->SetDigest(lists.digests);
  head->SetBatch(lists.batches);
  std::string requestFile;
  KQ_RETURN_IF_ERROR(BuildHQFKQQ(requestFile));
  Ref<INetAttachments> attachments = request->Attachments();
  Ref<INetAttachItem> item = attachments->NewItem();
  item->SetName(infos->GetInfo(infos->GetCount() - 1)->GetWYSBH() + ".zip");
  item->SetPath(requestFile);
  attachments->Add(item.get());
  view->SetPosition(60);

  const int32_t result = net->Send(request.get());
  if (!IsNetSuccess(result)) {
    Ref<IErrorInfo> why = net->ErrorInfo();
    return Status::Error(why->GetErrorCode(), why->GetErrorMessage());
  }
  view->SetPosition(80);

  std::string report;
  *allApplied = true;
  Ref<INetReplyFiles> replies = request->ReplyFiles();
  for (int32_t i = 0; i < replies->Count(); ++i) {
    const std::string path = replies->Item(i)->GetPath();
    if (IsHeadFile(path)) continue;
    // Packages committed earlier in the loop stay applied when a later one fails.
    if (!ApplyPackage(manager, path, report, view).ok()) *allApplied = false;
  }

  Ref<IBaseFuncs> base = BaseFuncs();
  *reportFile = base->NewTempFileName(".~tmp");
  // The report the host shows is UTF-8 (the bureau's texts may name anyone);
  // only the request file above is in the bureau's GBK.
  KQ_RETURN_IF_ERROR(Files().WriteFile(*reportFile, std::string("“获取反馈”操作完成。") + kCrLf + report));
  view->SetPosition(100);
  return Status::Ok();
}

}  // namespace kq
