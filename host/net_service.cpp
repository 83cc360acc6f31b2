// The network service: one HTTP POST per send (host/net_wire.h), its answer
// turned into a result code, a message and reply files in the working folder.
#include "host/net_service.h"

#include <curl/curl.h>

#include <filesystem>
#include <memory>
#include <mutex>

#include <nlohmann/json.hpp>

#include "host/app_environment.h"
#include "host/net_reply_files.h"
#include "kq/base/base64.h"
#include "host/net_request.h"
#include "host/net_wire.h"
#include "kq/base/format.h"

namespace kq::host {
namespace {

namespace wire = netwire;

// An answer larger than this is not read (a reply holds a few packages).
constexpr size_t kMaxAnswerBytes = size_t(64) << 20;
constexpr long kMaxConnectMs = 5000;

// libcurl's global set-up has to come before any handle is made; the constructor calls this, so
// each Send finds it done, however many services exist.
void InitCurlOnce() {
  static std::once_flag once;
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// One deleter for both handle types; the overload is picked by the pointer.
struct CurlDeleter {
  void operator()(CURL* c) const { curl_easy_cleanup(c); }
  void operator()(curl_mime* m) const { curl_mime_free(m); }
};

// curl calls this once per chunk. The size is checked before appending, so the body never grows
// past the limit: exactly 64 MiB still passes, one byte more ends the transfer.
size_t CollectAnswer(char* data, size_t size, size_t count, void* user) {
  auto* body = static_cast<std::string*>(user);
  size_t n = size * count;
  if (body->size() + n > kMaxAnswerBytes) return 0;  // curl stops with a write error
  body->append(data, n);
  return n;
}

// Whether the transfer reached a peer (it has the peer's address).
bool Connected(CURL* c) {
  // The string belongs to the handle and must not be freed; it is empty when no connection was
  // made.
  char* ip = nullptr;
  return curl_easy_getinfo(c, CURLINFO_PRIMARY_IP, &ip) == CURLE_OK && ip && *ip;
}

// curl copies the bytes, so the value need not outlive the call. An empty value still makes a
// part.
void AddTextPart(curl_mime* mime, const char* name, const std::string& value) {
  curl_mimepart* part = curl_mime_addpart(mime);
  curl_mime_name(part, name);
  curl_mime_data(part, value.data(), value.size());
}

}  // namespace

// error_ is made once and shared by all sends, so a caller must read ErrorInfo before the next
// Send clears it.
NetService::NetService(std::string bureauUrl, std::string workDir, long timeoutMs)
    : url_(std::move(bureauUrl)), workDir_(FolderWithSlash(workDir)), timeoutMs_(timeoutMs),
      error_(MakeRef<host::ErrorInfo>()) {
  InitCurlOnce();
}

Ref<INetRequest> NetService::NewRequest(const std::string& businessCode) {
  return MakeRef<NetRequest>(businessCode);
}

// The starter writes straight into url_, so after one success later sends use that address without
// starting again. After a failure url_ is emptied and the next send tries once more. A starter
// that reports success but gives no address is caught by the last check.
bool NetService::HaveBureau() {
  if (url_.empty() && starter_) {
    std::string error;
    if (!starter_(url_, error)) {
      url_.clear();
      Outcome(wire::kNotSent, "网络请求无法发送：税局无法启动：" + error);
      return false;
    }
  }
  if (url_.empty()) Outcome(wire::kNotSent, "网络请求无法发送：没有设置税局的地址。");
  return !url_.empty();
}

int32_t NetService::Outcome(int32_t result, const std::string& message) {
  error_->SetError(result, message);
  return result;
}

// Builds the form, runs the transfer, maps curl's code to a result code, then reads the JSON and
// stores its files. Each failure returns at once through Outcome, and the request's reply list is
// filled only after the last step that can fail, so it is empty after any of them.
int32_t NetService::Send(INetRequest* request) {
  error_->ClearError();
  auto* req = dynamic_cast<NetRequest*>(request);
  // A null request ends here too, since the cast of null gives null.
  if (!req) return Outcome(wire::kNotSent, "网络请求无法发送：请求不是本网络服务创建的。");
  req->replies().Clear();
  if (!HaveBureau()) return wire::kNotSent;

  std::unique_ptr<CURL, CurlDeleter> curl(curl_easy_init());
  if (!curl) return Outcome(wire::kNotSent, "网络请求无法发送：无法建立连接对象。");
  // Declared after curl, so it is freed before the handle it was made from, on every return.
  std::unique_ptr<curl_mime, CurlDeleter> mime(curl_mime_init(curl.get()));

  const NetRequestHead& head = req->head();
  AddTextPart(mime.get(), wire::kSerial, head.serial);
  AddTextPart(mime.get(), wire::kFileName, head.fileName);
  AddTextPart(mime.get(), wire::kDigest, head.digest);
  AddTextPart(mime.get(), wire::kBatch, head.batch);
  AddTextPart(mime.get(), wire::kParams, head.params);
  Ref<INetAttachments> attachments = req->Attachments();
  for (int32_t i = 0; i < attachments->Count(); ++i) {
    Ref<INetAttachItem> item = attachments->Item(i);
    std::string path = item->GetPath();
    std::error_code ec;
    // The error_code overload reports a path that cannot be examined as false instead of throwing.
    // The content is read only during the transfer, so the file must stay in place until then; if
    // it cannot be read there, CURLE_READ_ERROR answers for it.
    if (!std::filesystem::is_regular_file(path, ec))
      return Outcome(wire::kNotSent, Format("网络请求无法发送：附件[%s]不存在。", path.c_str()));
    curl_mimepart* part = curl_mime_addpart(mime.get());
    curl_mime_name(part, wire::kAttachment);
    if (curl_mime_filedata(part, path.c_str()) != CURLE_OK)
      return Outcome(wire::kNotSent, Format("网络请求无法发送：附件[%s]无法读取。", path.c_str()));
    // Must follow curl_mime_filedata, which sets the file name to the last part of the path.
    curl_mime_filename(part, item->GetName().c_str());
  }

  // Escaping keeps the code one segment of the path: 60/12 becomes 60%2F12. The result is curl's
  // memory, released once url holds a copy.
  char* code = curl_easy_escape(curl.get(), req->BusinessCode().c_str(), 0);
  std::string url = url_ + wire::kRequestPath + (code ? code : "");
  curl_free(code);
  std::string body;
  char curlError[CURL_ERROR_SIZE] = "";
  CURL* c = curl.get();
  curl_easy_setopt(c, CURLOPT_URL, url.c_str());
  curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "http,https");
  // An empty string also overrides proxy settings from the environment, such as http_proxy.
  curl_easy_setopt(c, CURLOPT_PROXY, "");  // the bureau is reached directly
  // Keeps curl from using signals for its time-outs, which would disturb a program with several
  // threads.
  curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
  // A time-out of 30000 leaves 5000 ms for connecting, one of 2000 leaves 2000.
  curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT_MS, std::min(timeoutMs_, kMaxConnectMs));
  curl_easy_setopt(c, CURLOPT_TIMEOUT_MS, timeoutMs_);
  curl_easy_setopt(c, CURLOPT_MIMEPOST, mime.get());
  curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, &CollectAnswer);
  curl_easy_setopt(c, CURLOPT_WRITEDATA, &body);
  curl_easy_setopt(c, CURLOPT_ERRORBUFFER, curlError);

  CURLcode rc = curl_easy_perform(c);
  // curlError starts empty, so when curl writes no detail the general text for the code is used.
  std::string detail = curlError[0] ? curlError : curl_easy_strerror(rc);
  switch (rc) {
    case CURLE_OK:
      break;
    case CURLE_COULDNT_CONNECT:
    case CURLE_COULDNT_RESOLVE_HOST:
      return Outcome(wire::kNoConnection, Format("无法连接税局（%s）：%s", url_.c_str(), detail.c_str()));
    case CURLE_OPERATION_TIMEDOUT:
      // Rounded up to whole seconds: 1500 ms is shown as 2, 1000 ms as 1.
      return Outcome(wire::kNoAnswer, Format("税局在%ld秒内没有应答（%s）。", (timeoutMs_ + 999) / 1000,
                                             detail.c_str()));
    case CURLE_UNSUPPORTED_PROTOCOL:
    case CURLE_WEIRD_SERVER_REPLY:
      // Refused before connecting: the address; after it: the answer.
      if (Connected(c))
        return Outcome(wire::kBadAnswer, Format("税局的应答不是HTTP（%s）：%s", url_.c_str(), detail.c_str()));
      [[fallthrough]];
    case CURLE_URL_MALFORMAT:
      return Outcome(wire::kNotSent, Format("网络请求无法发送：税局地址[%s]无效。", url_.c_str()));
    case CURLE_READ_ERROR:
      return Outcome(wire::kNotSent, Format("网络请求无法发送：附件无法读取（%s）。", detail.c_str()));
    // Comes from CollectAnswer refusing a chunk; the shift turns the limit into 64.
    case CURLE_WRITE_ERROR:
      return Outcome(wire::kBadAnswer, Format("税局的应答无法读取：应答超过%zu MiB。", kMaxAnswerBytes >> 20));
    default:
      return Outcome(wire::kBadAnswer, Format("税局的应答无法读取：%s", detail.c_str()));
  }

  long status = 0;
  curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &status);
  // Redirects are not followed, so a 302 ends here as well.
  if (status != 200)
    return Outcome(wire::kBadAnswer, Format("税局的应答无法读取：HTTP %ld %s", status, body.substr(0, 200).c_str()));

  // With exceptions off, broken text gives a discarded value, which the object check below
  // refuses. A missing key reads as null there and fails its type check.
  nlohmann::json answer = nlohmann::json::parse(body, nullptr, false);
  if (!answer.is_object() || !answer[wire::kResult].is_number_integer() || !answer[wire::kMessage].is_string())
    return Outcome(wire::kBadAnswer, "税局的应答无法读取：应答不是约定的格式。");
  // Read as 64 bits first, so that 4294967296 is refused and not cut down to 0.
  const auto result = answer[wire::kResult].get<int64_t>();
  if (result < INT32_MIN || result > INT32_MAX)
    return Outcome(wire::kBadAnswer, "税局的应答无法读取：结果代码超出范围。");

  // All entries are decoded before any is written: a bad third file leaves the first two off the
  // disk. The list itself is optional.
  std::vector<ReplyFile> files;
  if (answer.contains(wire::kFiles)) {
    const nlohmann::json& list = answer[wire::kFiles];
    if (!list.is_array()) return Outcome(wire::kBadAnswer, "税局的应答无法读取：应答不是约定的格式。");
    for (const nlohmann::json& file : list) {
      if (!file.is_object() || !file[wire::kName].is_string() || !file[wire::kContent].is_string())
        return Outcome(wire::kBadAnswer, "税局的应答无法读取：应答不是约定的格式。");
      ReplyFile reply{file[wire::kName].get<std::string>(), {}};
      std::optional<std::string> bytes = Base64Decode(file[wire::kContent].get<std::string>());
      if (!bytes)
        return Outcome(wire::kBadAnswer, Format("税局的应答无法读取：应答文件[%s]不是Base64。", reply.name.c_str()));
      reply.bytes = std::move(*bytes);
      files.push_back(std::move(reply));
    }
  }
  std::vector<std::string> written;
  if (Status kept = KeepReplyFiles(workDir_, req->BusinessCode(), files, &written); !kept.ok())
    return Outcome(wire::kBadAnswer, "税局的应答文件无法保存：" + kept.text());
  for (std::string& path : written) req->replies().Add(std::move(path));
  // The bureau's result passes unchanged, so a nonzero one can still come with reply files, and
  // its message is set even for 0.
  return Outcome(static_cast<int32_t>(result), answer[wire::kMessage].get<std::string>());
}

}  // namespace kq::host
